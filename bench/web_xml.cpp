// The browser build's XML reader on long texts: 200,000 bare "&" against 200,000 "&amp;" (the same
// count of references to look at), each read five times, best time kept. Prints one figure a line:
//   web_xml_ms bare_ampersands <ms>
//   web_xml_ms amp_entities <ms>
//   web_xml_ratio bare_over_entities <ratio>
// A reader linear in its input gives a ratio near or below 1 (a bare "&" is one byte, "&amp;" five).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/plist/own/XmlReader.h"

namespace {

double bestMs(const std::string& xml) {
    double best = 1e30;
    for (int i = 0; i < 5; ++i) {
        webxml::xml_document doc;
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = static_cast<bool>(doc.load_buffer(xml.data(), xml.size()));
        const auto t1 = std::chrono::steady_clock::now();
        if (!ok) std::fprintf(stderr, "web_xml: the document did not load\n");
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

std::string repeated(const std::string& piece, int n) {
    std::string out = "<a>";
    for (int i = 0; i < n; ++i) out += piece;
    return out + "</a>";
}

}  // namespace

int main() {
    const double bare = bestMs(repeated("&", 200000));
    const double entities = bestMs(repeated("&amp;", 200000));
    std::printf("web_xml_ms bare_ampersands %.2f\n", bare);
    std::printf("web_xml_ms amp_entities %.2f\n", entities);
    std::printf("web_xml_ratio bare_over_entities %.2f\n", bare / entities);
    return 0;
}
