#include "engine/render/ImageMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace eng {

namespace {

// Vertices snap to 1/16 texel: exact in a float and in four decimals of text.
constexpr float kSnap = 16.0f;
float snapDown(float v) { return std::floor(v * kSnap) / kSnap; }
float snapUp(float v) { return std::ceil(v * kSnap) / kSnap; }

// Bands are split in two while that saves more than this share of the image's area in drawn plus
// blended pixels, down to bands of kMinBand rows: a few dozen vertices for the game's pictures.
constexpr double kBandCostShare = 0.01;
constexpr int kMinBand = 4;
constexpr int kMaxDepth = 2;

// Cell (i, j) is the texel square [i, i+1] x [j, j+1]. Bilinear samples inside it read texels i-1 to
// i+1 and j-1 to j+1 (clamped at the edges), so a cell is safe (its samples are fully opaque) when
// that 3 x 3 block is all at 255, and in the hull when any of it is above 0.
class Cells {
public:
    Cells(int w, int h, const uint8_t* rgba) : w_(w) {
        nonzero_.assign(static_cast<size_t>(w + 1) * (h + 1), 0);
        opaque_.assign(nonzero_.size(), 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t a = rgba[(static_cast<size_t>(y) * w + x) * 4 + 3];
                at(nonzero_, x + 1, y + 1) =
                    (a > 0 ? 1 : 0) + at(nonzero_, x, y + 1) + at(nonzero_, x + 1, y) - at(nonzero_, x, y);
                at(opaque_, x + 1, y + 1) =
                    (a == 255 ? 1 : 0) + at(opaque_, x, y + 1) + at(opaque_, x + 1, y) - at(opaque_, x, y);
            }
        }
        hull_.assign(static_cast<size_t>(w) * h, 0);
        safe_.assign(hull_.size(), 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int x0 = std::max(0, x - 1), x1 = std::min(w, x + 2);
                const int y0 = std::max(0, y - 1), y1 = std::min(h, y + 2);
                const size_t i = static_cast<size_t>(y) * w + x;
                hull_[i] = sum(nonzero_, x0, y0, x1, y1) > 0;
                safe_[i] = sum(opaque_, x0, y0, x1, y1) == (x1 - x0) * (y1 - y0);
            }
        }
    }
    bool hull(int x, int y) const { return hull_[static_cast<size_t>(y) * w_ + x] != 0; }
    bool safe(int x, int y) const { return safe_[static_cast<size_t>(y) * w_ + x] != 0; }
    int width() const { return w_; }

private:
    int& at(std::vector<int>& t, int x, int y) { return t[static_cast<size_t>(y) * (w_ + 1) + x]; }
    int sum(const std::vector<int>& t, int x0, int y0, int x1, int y1) const {
        auto v = [&](int x, int y) { return t[static_cast<size_t>(y) * (w_ + 1) + x]; };
        return v(x1, y1) - v(x0, y1) - v(x1, y0) + v(x0, y0);
    }
    int w_;
    std::vector<int> nonzero_, opaque_;
    std::vector<uint8_t> hull_, safe_;
};

// A band of cell rows [y0, y1): its hull between the lines left and right, and when it has one, its
// interior between innerLeft and innerRight. Each line is given by its x at y0 and at y1.
struct Band {
    int y0 = 0, y1 = 0;
    bool empty = true;
    bool interior = false;
    float left[2] = {}, right[2] = {}, innerLeft[2] = {}, innerRight[2] = {};
    double cost = 0;
};

double trapezoidArea(const float a[2], const float b[2], int height) {
    return 0.5 * ((b[0] - a[0]) + (b[1] - a[1])) * height;
}

// The line through (y0, first) and (y1, last), moved by the least amount that keeps it on the allowed
// side of every row's limit (at both edges of the row). `below` asks for x <= limit everywhere. An
// end that would leave [lo, hi] is pinned to that edge and the other end found again, so the line
// stays on the allowed side.
void fitLine(int y0, int y1, const std::vector<std::pair<int, float>>& limits, bool below, float lo, float hi,
             float out[2]) {
    const float first = limits.front().second, last = limits.back().second;
    const float span = static_cast<float>(y1 - y0);
    auto lineAt = [&](float y) { return first + (last - first) * (y - static_cast<float>(y0)) / span; };
    float worst = 0;
    for (const auto& [row, limit] : limits) {
        for (const float y : {static_cast<float>(row), static_cast<float>(row + 1)}) {
            const float over = below ? lineAt(y) - limit : limit - lineAt(y);
            worst = std::max(worst, over);
        }
    }
    const float shift = below ? -worst : worst;
    out[0] = first + shift;
    out[1] = last + shift;
    const float edge = below ? lo : hi;
    auto outside = [&](float v) { return below ? v < lo : v > hi; };
    if (outside(out[0]) || outside(out[1])) {
        // Pin the end that is out (both, if both are: the edge is beyond every limit).
        const int pinned = below ? (out[0] < out[1] ? 0 : 1) : (out[0] > out[1] ? 0 : 1);
        out[pinned] = edge;
        const int other = 1 - pinned;
        if (!outside(out[other])) {
            // The least (or greatest) free end that keeps every limit, at t = share of the way from it.
            float best = edge;
            bool any = false;
            for (const auto& [row, limit] : limits) {
                for (const float y : {static_cast<float>(row), static_cast<float>(row + 1)}) {
                    float t = (y - static_cast<float>(y0)) / span;  // 0 at y0
                    if (other == 1) t = 1 - t;                      // share from the free end
                    if (t >= 1) continue;
                    const float need = (limit - edge * t) / (1 - t);
                    if (!any) {
                        best = need;
                        any = true;
                    } else {
                        best = below ? std::min(best, need) : std::max(best, need);
                    }
                }
            }
            out[other] = any ? (below ? std::max(best, lo) : std::min(best, hi)) : edge;
        } else {
            out[other] = edge;
        }
    }
    out[0] = below ? snapDown(out[0]) : snapUp(out[0]);
    out[1] = below ? snapDown(out[1]) : snapUp(out[1]);
    out[0] = std::clamp(out[0], lo, hi);
    out[1] = std::clamp(out[1], lo, hi);
}

Band fitBand(const Cells& cells, int y0, int y1, double bandCost) {
    Band b;
    b.y0 = y0;
    b.y1 = y1;
    const int w = cells.width();
    std::vector<std::pair<int, float>> hullLeft, hullRight;
    std::vector<uint8_t> common(static_cast<size_t>(w), 1);
    for (int y = y0; y < y1; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x) {
            if (cells.hull(x, y)) {
                if (first < 0) first = x;
                last = x;
            }
            if (!cells.safe(x, y)) common[static_cast<size_t>(x)] = 0;
        }
        if (first < 0) continue;
        hullLeft.emplace_back(y, static_cast<float>(first));
        hullRight.emplace_back(y, static_cast<float>(last + 1));
    }
    if (hullLeft.empty()) return b;
    b.empty = false;
    const auto fw = static_cast<float>(w);
    fitLine(y0, y1, hullLeft, true, 0, fw, b.left);
    fitLine(y0, y1, hullRight, false, 0, fw, b.right);
    const double hullArea = trapezoidArea(b.left, b.right, y1 - y0);

    // The longest run of columns safe in every row of the band; then, row by row, the safe run that
    // holds it, which a trapezoid may follow where the picture widens or narrows.
    int bestStart = 0, bestLength = 0;
    for (int x = 0; x < w;) {
        if (common[static_cast<size_t>(x)] == 0) {
            ++x;
            continue;
        }
        int end = x;
        while (end < w && common[static_cast<size_t>(end)] != 0) ++end;
        if (end - x > bestLength) {
            bestStart = x;
            bestLength = end - x;
        }
        x = end;
    }
    double interiorArea = 0;
    if (bestLength >= 2) {
        std::vector<std::pair<int, float>> safeLeft, safeRight;
        for (int y = y0; y < y1; ++y) {
            int s = bestStart, e = bestStart + bestLength;
            while (s > 0 && cells.safe(s - 1, y)) --s;
            while (e < w && cells.safe(e, y)) ++e;
            safeLeft.emplace_back(y, static_cast<float>(s));
            safeRight.emplace_back(y, static_cast<float>(e));
        }
        float tl[2], tr[2];
        fitLine(y0, y1, safeLeft, false, 0, fw, tl);
        fitLine(y0, y1, safeRight, true, 0, fw, tr);
        const double rectArea = static_cast<double>(bestLength) * (y1 - y0);
        const bool trapezoidFits = tr[0] - tl[0] >= 1 && tr[1] - tl[1] >= 1;
        const double trapArea = trapezoidFits ? trapezoidArea(tl, tr, y1 - y0) : 0;
        b.interior = true;
        if (trapArea > rectArea) {
            std::copy(tl, tl + 2, b.innerLeft);
            std::copy(tr, tr + 2, b.innerRight);
            interiorArea = trapArea;
        } else {
            b.innerLeft[0] = b.innerLeft[1] = static_cast<float>(bestStart);
            b.innerRight[0] = b.innerRight[1] = static_cast<float>(bestStart + bestLength);
            interiorArea = rectArea;
        }
    }
    // Every hull pixel is drawn; the rim's are blended too (a read of the target).
    b.cost = hullArea + (hullArea - interiorArea) + bandCost;
    return b;
}

void fitBands(const Cells& cells, int y0, int y1, int depth, double bandCost, std::vector<Band>& out) {
    Band whole = fitBand(cells, y0, y1, bandCost);
    if (depth < kMaxDepth && y1 - y0 >= 2 * kMinBand) {
        std::vector<Band> split;
        const int mid = (y0 + y1) / 2;
        fitBands(cells, y0, mid, depth + 1, bandCost, split);
        fitBands(cells, mid, y1, depth + 1, bandCost, split);
        double cost = 0;
        for (const Band& b : split) cost += b.cost;
        if (cost < whole.cost) {
            out.insert(out.end(), split.begin(), split.end());
            return;
        }
    }
    out.push_back(whole);
}

// The band's own corner points along its top (end 0) or bottom (end 1) edge, left to right.
std::vector<float> ownPoints(const Band& b, int end) {
    if (b.empty) return {};
    if (!b.interior) return {b.left[end], b.right[end]};
    return {b.left[end], b.innerLeft[end], b.innerRight[end], b.right[end]};
}

// Writes each band's strips as triangles. Where two bands meet, each strip's edge on that line also
// passes through the other band's corners, so the two sides share every vertex there: no T-junction,
// and so no pixel on the seam is missed or drawn twice when the picture is turned or scaled.
class MeshWriter {
public:
    MeshWriter(ImageMesh& mesh, const std::vector<Band>& bands) : mesh_(mesh), bands_(bands) {}

    void write() {
        for (size_t i = 0; i < bands_.size(); ++i) {
            const Band& b = bands_[i];
            if (b.empty) continue;
            top_ = seamPoints(b, 0, i > 0 && bands_[i - 1].y1 == b.y0 ? &bands_[i - 1] : nullptr);
            bottom_ = seamPoints(b, 1, i + 1 < bands_.size() && bands_[i + 1].y0 == b.y1 ? &bands_[i + 1] : nullptr);
            if (!b.interior) {
                strip(b, b.left, b.right, mesh_.rim);
                continue;
            }
            strip(b, b.left, b.innerLeft, mesh_.rim);
            strip(b, b.innerLeft, b.innerRight, mesh_.opaque);
            strip(b, b.innerRight, b.right, mesh_.rim);
        }
    }

private:
    std::vector<float> seamPoints(const Band& b, int end, const Band* neighbour) {
        std::vector<float> points = ownPoints(b, end);
        if (neighbour != nullptr) {
            for (float x : ownPoints(*neighbour, 1 - end)) {
                if (x > b.left[end] && x < b.right[end]) points.push_back(x);
            }
        }
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
        return points;
    }

    // Strips side by side share their corners.
    uint16_t vertex(float x, float y) {
        const auto [it, added] = known_.try_emplace({x, y}, static_cast<uint16_t>(mesh_.vertices.size()));
        if (added) mesh_.vertices.emplace_back(x, y);
        return it->second;
    }

    // The strip between the lines a and c, zipped between its top and bottom points.
    void strip(const Band& b, const float a[2], const float c[2], std::vector<uint16_t>& into) {
        if (c[0] - a[0] <= 0 && c[1] - a[1] <= 0) return;
        const auto y0 = static_cast<float>(b.y0), y1 = static_cast<float>(b.y1);
        std::vector<uint16_t> top, bottom;
        for (float x : top_) {
            if (x >= a[0] && x <= c[0]) top.push_back(vertex(x, y0));
        }
        for (float x : bottom_) {
            if (x >= a[1] && x <= c[1]) bottom.push_back(vertex(x, y1));
        }
        size_t i = 0, j = 0;
        while (i + 1 < top.size() || j + 1 < bottom.size()) {
            // Step along the chain that lags behind, so triangles stay well shaped.
            const bool stepTop =
                j + 1 >= bottom.size() ||
                (i + 1 < top.size() && mesh_.vertices[top[i + 1]].x - a[0] <= mesh_.vertices[bottom[j + 1]].x - a[1]);
            if (stepTop) {
                into.insert(into.end(), {top[i], top[i + 1], bottom[j]});
                ++i;
            } else {
                into.insert(into.end(), {top[i], bottom[j + 1], bottom[j]});
                ++j;
            }
        }
    }

    ImageMesh& mesh_;
    const std::vector<Band>& bands_;
    std::vector<float> top_, bottom_;
    std::map<std::pair<float, float>, uint16_t> known_;
};

void measure(ImageMesh& m) {
    const double area = static_cast<double>(m.width) * m.height;
    if (area <= 0) return;
    const double opaque = meshArea(m, m.opaque);
    m.opaqueShare = static_cast<float>(opaque / area);
    m.hullShare = static_cast<float>((opaque + meshArea(m, m.rim)) / area);
}

}  // namespace

uint32_t imageAlphaHash(int width, int height, const uint8_t* rgba) {
    uint32_t h = 2166136261u;
    const size_t n = width > 0 && height > 0 && rgba != nullptr ? static_cast<size_t>(width) * height : 0;
    for (size_t i = 0; i < n; ++i) {
        h ^= rgba[i * 4 + 3];
        h *= 16777619u;
    }
    return h;
}

ImageMesh buildImageMesh(int width, int height, const uint8_t* rgba) {
    ImageMesh mesh;
    mesh.width = width;
    mesh.height = height;
    if (width <= 0 || height <= 0 || rgba == nullptr) return mesh;
    mesh.alphaHash = imageAlphaHash(width, height, rgba);
    const Cells cells(width, height, rgba);
    int top = height, bottom = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (cells.hull(x, y)) {
                top = std::min(top, y);
                bottom = y + 1;
                break;
            }
        }
    }
    if (top >= bottom) return mesh;  // nothing visible: nothing to draw
    std::vector<Band> bands;
    const double bandCost = std::max(64.0, kBandCostShare * width * height);
    fitBands(cells, top, bottom, 0, bandCost, bands);
    MeshWriter(mesh, bands).write();
    measure(mesh);
    return mesh;
}

namespace {

// A coordinate to four decimals without trailing zeros ("768", "12.5"): the same value, fewer bytes
// in the browser's download.
std::string coordinate(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(value));
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

}  // namespace

std::string formatImageMesh(const ImageMesh& mesh) {
    std::string out = "image-mesh 2 " + std::to_string(mesh.width) + " " + std::to_string(mesh.height) + " " +
                      std::to_string(mesh.alphaHash) + " " + std::to_string(mesh.vertices.size()) + " " +
                      std::to_string(mesh.opaque.size() / 3) + " " + std::to_string(mesh.rim.size() / 3) + "\n";
    char line[96];
    for (const Vec2& v : mesh.vertices) out += "v " + coordinate(v.x) + " " + coordinate(v.y) + "\n";
    for (const auto& [tag, list] : {std::pair{'o', &mesh.opaque}, std::pair{'r', &mesh.rim}}) {
        for (size_t i = 0; i + 2 < list->size(); i += 3) {
            std::snprintf(line, sizeof line, "%c %u %u %u\n", tag, (*list)[i], (*list)[i + 1], (*list)[i + 2]);
            out += line;
        }
    }
    out += "end\n";
    return out;
}

namespace {

constexpr long kMaxVertices = 65535;

struct Header {
    ImageMesh mesh;
    long vertices = 0, opaque = 0, rim = 0;
};

bool readHeader(std::istream& in, Header& h) {
    std::string magic;
    int version = 0;
    ImageMesh& m = h.mesh;
    return static_cast<bool>(in >> magic >> version >> m.width >> m.height >> m.alphaHash >> h.vertices >> h.opaque >>
                             h.rim) &&
           magic == "image-mesh" && version == 2 && m.width > 0 && m.height > 0 && h.vertices >= 0 &&
           h.vertices <= kMaxVertices && h.opaque >= 0 && h.rim >= 0 && h.opaque <= 3 * kMaxVertices &&
           h.rim <= 3 * kMaxVertices;
}

}  // namespace

bool parseImageMeshHeader(const std::string& text, ImageMesh& out) {
    std::istringstream in(text);
    Header h;
    if (!readHeader(in, h)) return false;
    out = std::move(h.mesh);
    return true;
}

bool parseImageMesh(const std::string& text, ImageMesh& out, std::string& reason) {
    std::istringstream in(text);
    Header h;
    if (!readHeader(in, h)) {
        reason = "not an image-mesh 2 file";
        return false;
    }
    ImageMesh& m = h.mesh;
    std::string tag;
    int entry = 1;
    // The entries in the order the first line gives: the vertices, the opaque triangles, the rim.
    const struct {
        const char* tag;
        long count;
        std::vector<uint16_t>* list;
    } parts[] = {{"v", h.vertices, nullptr}, {"o", h.opaque, &m.opaque}, {"r", h.rim, &m.rim}};
    for (const auto& part : parts) {
        for (long n = 0; n < part.count; ++n) {
            ++entry;
            if (!(in >> tag)) {
                reason = "cut short: " + std::to_string(n) + " of its " + std::to_string(part.count) + " \"" +
                         part.tag + "\" entries";
                return false;
            }
            if (tag != part.tag) {
                reason = "entry " + std::to_string(entry) + ": \"" + tag + "\" where entry \"" + part.tag + "\" " +
                         std::to_string(n + 1) + " of " + std::to_string(part.count) + " belongs";
                return false;
            }
            if (part.list == nullptr) {
                float x = 0, y = 0;
                if (!(in >> x >> y) ||
                    !(x >= 0 && x <= static_cast<float>(m.width) && y >= 0 && y <= static_cast<float>(m.height))) {
                    reason = "entry " + std::to_string(entry) + ": vertex missing or outside the image";
                    return false;
                }
                m.vertices.emplace_back(x, y);
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                long i = -1;
                if (!(in >> i) || i < 0 || i >= h.vertices) {
                    reason = "entry " + std::to_string(entry) + ": triangle names a vertex the file does not have";
                    return false;
                }
                part.list->push_back(static_cast<uint16_t>(i));
            }
        }
    }
    if (!(in >> tag) || tag != "end") {
        reason = "no end line after its " + std::to_string(entry - 1) + " entries";
        return false;
    }
    if (in >> tag) {
        reason = "\"" + tag + "\" after the end line";
        return false;
    }
    measure(m);
    out = std::move(m);
    return true;
}

bool meshCoversPicture(const ImageMesh& mesh, const uint8_t* rgba, std::string& reason) {
    const int w = mesh.width, h = mesh.height;
    if (w <= 0 || h <= 0 || rgba == nullptr) return true;
    std::vector<uint8_t> covered(static_cast<size_t>(w) * h, 0);
    // Texel centres on or inside a triangle's edges: a centre on the edge two triangles share is
    // covered by both.
    auto fill = [&](const std::vector<uint16_t>& triangles) {
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
            Vec2 a = mesh.vertices[triangles[t]], b = mesh.vertices[triangles[t + 1]],
                 c = mesh.vertices[triangles[t + 2]];
            const double area =
                static_cast<double>(b.x - a.x) * (c.y - a.y) - static_cast<double>(c.x - a.x) * (b.y - a.y);
            if (area == 0) continue;
            if (area < 0) std::swap(b, c);
            auto edge = [](Vec2 p, Vec2 q, double x, double y) {
                return static_cast<double>(q.x - p.x) * (y - p.y) - static_cast<double>(q.y - p.y) * (x - p.x);
            };
            const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}) - 0.5f)));
            const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}) - 0.5f)));
            const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}) - 0.5f)));
            const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}) - 0.5f)));
            for (int y = y0; y <= y1; ++y) {
                const double cy = y + 0.5;
                for (int x = x0; x <= x1; ++x) {
                    const double cx = x + 0.5;
                    if (edge(a, b, cx, cy) >= 0 && edge(b, c, cx, cy) >= 0 && edge(c, a, cx, cy) >= 0)
                        covered[static_cast<size_t>(y) * w + x] = 1;
                }
            }
        }
    };
    fill(mesh.opaque);
    fill(mesh.rim);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            if (rgba[i * 4 + 3] != 0 && covered[i] == 0) {
                reason = "texel (" + std::to_string(x) + ", " + std::to_string(y) +
                         ") of the picture is visible but outside the mesh";
                return false;
            }
        }
    }
    return true;
}

double meshArea(const ImageMesh& mesh, const std::vector<uint16_t>& triangles) {
    double area = 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const Vec2 a = mesh.vertices[triangles[i]], b = mesh.vertices[triangles[i + 1]],
                   c = mesh.vertices[triangles[i + 2]];
        area += 0.5 * std::fabs(static_cast<double>((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)));
    }
    return area;
}

}  // namespace eng
