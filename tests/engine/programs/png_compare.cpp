// Compares two PNG files of the same size: png_compare A B MAX_MEAN MAX_FAR_FRACTION [FAR]
// Passes (exit 0) when the mean absolute difference per channel is at most MAX_MEAN (0-255) and
// the fraction of pixels with any channel more than FAR (default 16) apart is at most
// MAX_FAR_FRACTION.
#include <cstdio>
#include <cstdlib>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: png_compare A.png B.png MAX_MEAN MAX_FAR_FRACTION [FAR]\n");
        return 2;
    }
    int aw = 0, ah = 0, bw = 0, bh = 0, n = 0;
    unsigned char* a = stbi_load(argv[1], &aw, &ah, &n, 4);
    unsigned char* b = stbi_load(argv[2], &bw, &bh, &n, 4);
    if (!a || !b) {
        std::fprintf(stderr, "png_compare: cannot read %s\n", !a ? argv[1] : argv[2]);
        return 1;
    }
    if (aw != bw || ah != bh) {
        std::fprintf(stderr, "png_compare: sizes differ: %dx%d and %dx%d\n", aw, ah, bw, bh);
        return 1;
    }
    const double maxMean = std::atof(argv[3]);
    const double maxFar = std::atof(argv[4]);
    const int farApart = argc == 6 ? std::atoi(argv[5]) : 16;
    const long pixels = static_cast<long>(aw) * ah;
    double sum = 0;
    long far = 0;
    int worstOfAll = 0;
    long lit = 0;
    for (long i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) {
            const int d = std::abs(a[i * 4 + c] - b[i * 4 + c]);
            sum += d;
            if (d > worst) worst = d;
        }
        if (worst > farApart) ++far;
        if (worst > worstOfAll) worstOfAll = worst;
        if (a[i * 4] + a[i * 4 + 1] + a[i * 4 + 2] > 0) ++lit;
    }
    stbi_image_free(a);
    stbi_image_free(b);
    const double mean = sum / (pixels * 4.0);
    const double farFraction = static_cast<double>(far) / pixels;
    std::printf(
        "png_compare: %dx%d mean difference %.4f, %.4f%% of pixels more than %d apart, at most %d, %.1f%% not black\n",
        aw, ah, mean, farFraction * 100, farApart, worstOfAll, 100.0 * lit / pixels);
    // An all-black pair would pass trivially: a drawn scene must be there.
    if (lit < pixels / 20) {
        std::fprintf(stderr, "png_compare: %s is (nearly) black\n", argv[1]);
        return 1;
    }
    return mean <= maxMean && farFraction <= maxFar ? 0 : 1;
}
