// The asset build's mesh step: reads one PNG and writes its opaque interior and translucent rim
// (engine/render/ImageMesh.h) beside it, so the renderer draws fewer and cheaper pixels. The PNG
// itself is left as it is.
// Usage: image_mesh IN.png OUT.mesh
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/ImageCodec.h"
#include "engine/render/ImageMesh.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: image_mesh IN.png OUT.mesh\n");
        return 2;
    }
    const std::string in = argv[1], out = argv[2];
    std::ifstream f(in, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    eng::DecodedImage image;
    std::string reason;
    if (!f.good() && !f.eof()) reason = "cannot be read";
    if (!reason.empty() || !eng::decodePng(bytes, image, reason)) {
        std::fprintf(stderr, "image_mesh: %s: %s\n", in.c_str(), reason.c_str());
        return 1;
    }
    const eng::ImageMesh mesh = eng::buildImageMesh(image.width, image.height, image.rgba.data());
    const std::string text = eng::formatImageMesh(mesh);
    const std::string partial = out + ".part";
    {
        std::ofstream o(partial, std::ios::binary | std::ios::trunc);
        o << text;
        if (!o.good()) {
            std::fprintf(stderr, "image_mesh: %s: cannot be written\n", partial.c_str());
            return 1;
        }
    }
    // Written whole or not at all: a build stopped half way never leaves a torn mesh behind.
    if (std::rename(partial.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "image_mesh: %s: cannot be written\n", out.c_str());
        return 1;
    }
    return 0;
}
