// Image meshes: the opaque interior only covers samples that linear filtering keeps fully opaque,
// the hull covers every sample that is not fully transparent, the two never overlap, and the file
// form reads back as written. Checked against a software bilinear sampler on pictures with soft
// edges, holes and separate blobs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "engine/base/Log.h"
#include "engine/render/ImageMesh.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "render_support.h"

using namespace eng;

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // Coordinates outside the picture read the nearest edge texel, as a texture clamped to its
    // edge does. Width and height must be at least 1, because std::clamp needs its upper bound not
    // to be below the lower.
    uint8_t alpha(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3];
    }
};

Picture paint(int w, int h, const std::function<uint8_t(int, int)>& alpha) {
    Picture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t a = alpha(x, y);
            uint8_t* px = &p.rgba[(static_cast<size_t>(y) * w + x) * 4];
            px[0] = px[1] = px[2] = a;  // premultiplied white
            px[3] = a;
        }
    }
    return p;
}

// Alpha of an ellipse filling the picture with a soft edge `soft` texels wide.
uint8_t softEllipse(int x, int y, int w, int h, float soft) {
    // Half a texel is added to measure from the texel's centre. Dividing by the half width makes
    // the ellipse a unit circle, with -1 and 1 at the picture's borders.
    const float dx = (static_cast<float>(x) + 0.5f - w / 2.0f) / (w / 2.0f);
    const float dy = (static_cast<float>(y) + 0.5f - h / 2.0f) / (h / 2.0f);
    // The depth is scaled by the shorter half axis: at the centre of a 240 x 150 picture it is 75.
    // It is therefore a distance in texels along the short axis and an approximation elsewhere.
    const float d = (1.0f - std::sqrt(dx * dx + dy * dy)) * std::min(w, h) / 2.0f;  // texels inside the edge
    // With soft 4, a texel one unit inside the edge gets 0.25 * 255, cut to 63. From four units
    // inwards the alpha is 255; outside the edge the negative depth is clamped to 0.
    return static_cast<uint8_t>(std::clamp(d / soft, 0.0f, 1.0f) * 255.0f);
}

// The texels a bilinear sample at (x, y) reads with a weight above zero (clamped at the edges).
template <class F>
void forSampledTexels(const Picture& p, float x, float y, F&& f) {
    // Texel centres lie at half coordinates. A sample at x 10.75 becomes 10.25 and mixes texel 10
    // with weight 0.75 and texel 11 with 0.25. Near the left border the value is negative, so
    // floor is needed: a plain cast would turn -0.3 into 0 instead of -1.
    const float fx = x - 0.5f, fy = y - 0.5f;
    const int i = static_cast<int>(std::floor(fx)), j = static_cast<int>(std::floor(fy));
    const float wx = fx - static_cast<float>(i), wy = fy - static_cast<float>(j);
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            // A sample exactly on a texel centre gives its neighbour weight 0. That neighbour has
            // no effect on the result, so it must not make the sample count as visible or as not
            // opaque.
            if ((dx == 0 ? 1 - wx : wx) > 0 && (dy == 0 ? 1 - wy : wy) > 0) f(p.alpha(i + dx, j + dy));
        }
    }
}

// Tests on which side of the three edges the point lies. Either all signs positive or all negative
// will do, so the winding of the triangles does not matter, and a point on an edge counts as
// inside.
bool inTriangles(const ImageMesh& m, const std::vector<uint16_t>& tris, float x, float y) {
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vec2 a = m.vertices[tris[i]], b = m.vertices[tris[i + 1]], c = m.vertices[tris[i + 2]];
        const float d1 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        const float d2 = (c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x);
        const float d3 = (a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x);
        if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return true;
    }
    return false;
}

struct Shape {
    const char* what;
    Picture picture;
    double minOpaqueShare;  // of the picture's pixels at alpha 255, at least this much is interior (a
                            // few bands: large, simple triangles are what a software rasterizer wants)
    double maxHullShare;    // of the picture's rectangle, the hull is at most this much
};

std::vector<Shape> shapes() {
    std::vector<Shape> s;
    s.push_back(
        {"soft ellipse", paint(240, 150, [](int x, int y) { return softEllipse(x, y, 240, 150, 4); }), 0.55, 0.87});
    s.push_back({"plate with a faint shadow",
                 paint(200, 120,
                       [](int x, int y) {
                           // The plate is solid where it lies about 21 texels inside the edge (180
                           // of 255 on a ramp of 30). Around it the alpha is 20: faint, but
                           // visible, so it belongs to the rim and must never slip into the
                           // interior.
                           return std::max<uint8_t>(softEllipse(x, y, 200, 120, 30) > 180 ? 255 : 0,
                                                    softEllipse(x, y, 200, 120, 1) > 0 ? 20 : 0);
                       }),
                 0.6, 0.9});
    s.push_back({"ring with a hole",
                 paint(160, 160,
                       [](int x, int y) {
                           // A ring between the radii 40 and 78. The hole touches no border of the
                           // picture, so the interior has to go round it.
                           const float d = std::hypot(x + 0.5f - 80, y + 0.5f - 80);
                           return static_cast<uint8_t>(d < 78 && d > 40 ? 255 : 0);
                       }),
                 0.15, 0.9});
    s.push_back({"two blobs",
                 paint(200, 100,
                       [](int x, int y) {
                           return static_cast<uint8_t>(
                               std::hypot(x - 40.0f, y - 50.0f) < 30 || std::hypot(x - 160.0f, y - 50.0f) < 30 ? 255
                                                                                                               : 0);
                       }),
                 0.25, 0.8});
    // Both limits are 1: the interior must fill the whole rectangle, which leaves no area for a
    // rim.
    s.push_back({"fully opaque", paint(64, 48, [](int, int) { return uint8_t{255}; }), 1.0, 1.0});
    // The interior may be empty here; the limit of 0 asks for nothing in such a narrow picture.
    s.push_back({"one pixel wide", paint(1, 30, [](int, int) { return uint8_t{255}; }), 0.0, 1.0});
    // One texel in eleven of a row is set and no two touch, even at a corner. Filtering leaves no
    // opaque area, so no interior is asked for and the hull may take the entire rectangle.
    s.push_back({"speckles",
                 paint(50, 50, [](int x, int y) { return static_cast<uint8_t>((x * 7 + y * 13) % 11 == 0 ? 255 : 0); }),
                 0.0, 1.0});
    return s;
}

}  // namespace

TEST(ImageMesh, InteriorIsOpaqueUnderFilteringAndTheHullHoldsEveryVisibleSample) {
    // A fixed seed, so that a failure comes back with the same points on the next run.
    std::mt19937 random(7);
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.what);
        const Picture& p = shape.picture;
        const ImageMesh m = buildImageMesh(p.w, p.h, p.rgba.data());
        EXPECT_EQ(m.width, p.w);
        EXPECT_EQ(m.height, p.h);
        EXPECT_LE(m.vertices.size(), 200u) << "a few dozen vertices, not hundreds";
        std::uniform_real_distribution<float> ux(0, static_cast<float>(p.w)), uy(0, static_cast<float>(p.h));
        int badInterior = 0, missedVisible = 0, overlaps = 0;
        for (int k = 0; k < 40000; ++k) {
            const float x = ux(random), y = uy(random);
            // Both lists index the same vertices: one holds the triangles drawn as opaque, the
            // other those that need blending.
            const bool opaque = inTriangles(m, m.opaque, x, y), rim = inTriangles(m, m.rim, x, y);
            bool allOpaque = true, anyVisible = false;
            forSampledTexels(p, x, y, [&](uint8_t a) {
                allOpaque = allOpaque && a == 255;
                anyVisible = anyVisible || a > 0;
            });
            // An interior sample that reads even one texel below 255 would be drawn as solid
            // although it is partly transparent.
            if (opaque && !allOpaque) ++badInterior;
            // The reverse error: a visible sample that lies in neither list would be missing on
            // screen.
            if (!opaque && !rim && anyVisible) ++missedVisible;
            if (opaque && rim) ++overlaps;  // only on shared edges, which random points never hit
        }
        EXPECT_EQ(badInterior, 0);
        EXPECT_EQ(missedVisible, 0);
        EXPECT_EQ(overlaps, 0);

        size_t opaquePixels = 0;
        for (int y = 0; y < p.h; ++y) {
            for (int x = 0; x < p.w; ++x) opaquePixels += p.alpha(x, y) == 255;
        }
        // Adding the two areas gives the hull only because the overlap count above is zero.
        const double interior = meshArea(m, m.opaque), hull = interior + meshArea(m, m.rim);
        // The interior cannot reach the full share for soft or jagged outlines: an opaque texel
        // next to a weaker one is already mixed with it near their common side. The small
        // allowance covers rounding in the area sum.
        EXPECT_GE(interior, shape.minOpaqueShare * static_cast<double>(opaquePixels) - 1e-6);
        EXPECT_LE(hull, shape.maxHullShare * p.w * p.h + 1e-6);
    }
}

// Empty lists are a valid result, not a failure: such a picture needs no triangles, whereas a
// bounding rectangle would cost blending for nothing.
TEST(ImageMesh, FullyTransparentPictureHasNothingToDraw) {
    const Picture p = paint(30, 20, [](int, int) { return uint8_t{0}; });
    const ImageMesh m = buildImageMesh(p.w, p.h, p.rgba.data());
    EXPECT_TRUE(m.vertices.empty());
    EXPECT_TRUE(m.opaque.empty());
    EXPECT_TRUE(m.rim.empty());
}

TEST(ImageMesh, FileFormReadsBackAsWrittenAndBadFilesAreRefused) {
    const Picture p = paint(240, 150, [](int x, int y) { return softEllipse(x, y, 240, 150, 4); });
    const ImageMesh m = buildImageMesh(p.w, p.h, p.rgba.data());
    ImageMesh back;
    std::string reason;
    ASSERT_TRUE(parseImageMesh(formatImageMesh(m), back, reason)) << reason;
    EXPECT_EQ(back.width, m.width);
    EXPECT_EQ(back.height, m.height);
    // The hash must survive the file, since it ties a mesh to its picture when the texture is
    // given one.
    EXPECT_EQ(back.alphaHash, m.alphaHash);
    ASSERT_EQ(back.vertices.size(), m.vertices.size());
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        EXPECT_EQ(back.vertices[i].x, m.vertices[i].x);  // exact: vertices sit on a 1/16 texel grid
        EXPECT_EQ(back.vertices[i].y, m.vertices[i].y);
    }
    EXPECT_EQ(back.opaque, m.opaque);
    EXPECT_EQ(back.rim, m.rim);

    // The last three numbers of a first line count the v, o and r lines that follow, in that
    // order. So "3 1 0" announces three vertices, one interior triangle and no rim triangle, and
    // an end line must close the file.
    const struct {
        const char* what;
        const char* text;
    } bad[] = {
        {"not a mesh", "P6 1 2 3\n"},
        {"the first version, which says nothing of its length", "image-mesh 1 4 4 0\nv 0 0\nv 4 0\nv 4 4\no 0 1 2\n"},
        {"no counts", "image-mesh 2 4 4 0\nend\n"},
        {"no size", "image-mesh 2\n"},
        {"vertex outside", "image-mesh 2 4 4 0 1 0 0\nv 5 1\nend\n"},
        {"vertex not a number", "image-mesh 2 4 4 0 1 0 0\nv x 1\nend\n"},
        {"triangle naming a vertex the file lacks", "image-mesh 2 4 4 0 2 1 0\nv 0 0\nv 4 0\no 0 1 2\nend\n"},
        {"negative index", "image-mesh 2 4 4 0 3 0 1\nv 0 0\nv 4 0\nv 4 4\nr 0 1 -1\nend\n"},
        {"unknown kind", "image-mesh 2 4 4 0 0 0 0\nq 1 2 3\nend\n"},
        {"fewer entries than counted", "image-mesh 2 4 4 0 3 2 0\nv 0 0\nv 4 0\nv 4 4\no 0 1 2\nend\n"},
        {"more entries than counted", "image-mesh 2 4 4 0 3 0 0\nv 0 0\nv 4 0\nv 4 4\no 0 1 2\nend\n"},
        {"entries out of order", "image-mesh 2 4 4 0 3 1 1\nv 0 0\nv 4 0\nv 4 4\nr 0 1 2\no 0 1 2\nend\n"},
        {"no end line", "image-mesh 2 4 4 0 3 1 0\nv 0 0\nv 4 0\nv 4 4\no 0 1 2\n"},
        {"something after the end line", "image-mesh 2 4 4 0 3 1 0\nv 0 0\nv 4 0\nv 4 4\no 0 1 2\nend\nr 0 1 2\n"},
        {"more vertices than an index reaches", "image-mesh 2 4 4 0 65536 0 0\nend\n"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        ImageMesh out;
        // Cleared in each round, so that the reason of an earlier case cannot satisfy the check
        // below.
        reason.clear();
        EXPECT_FALSE(parseImageMesh(b.text, out, reason));
        EXPECT_FALSE(reason.empty());
    }
}

// A file cut short on a line boundary reads as whole lines: only the counts and the end line show
// what is missing. Every such cut of a real mesh is refused, the one after the first line included.
TEST(ImageMesh, AMeshCutShortAtAnyLineIsRefused) {
    const Picture p = paint(240, 150, [](int x, int y) { return softEllipse(x, y, 240, 150, 4); });
    const std::string text = formatImageMesh(buildImageMesh(p.w, p.h, p.rgba.data()));
    ImageMesh out;
    std::string reason;
    // The uncut text has to be accepted first; otherwise the refusals below would prove nothing
    // about the cuts.
    ASSERT_TRUE(parseImageMesh(text, out, reason)) << reason;
    size_t cuts = 0;
    // Stops at the last newline, so the complete text is not among the cuts. This relies on the
    // text ending in a newline: without one, find would return npos, and npos + 1 wraps to 0 and
    // keeps the loop running.
    for (size_t at = text.find('\n'); at + 1 < text.size(); at = text.find('\n', at + 1)) {
        const std::string cut = text.substr(0, at + 1);
        // Names the last line kept in the failure message. The search starts before the closing
        // newline; for the first line it finds none, and npos + 1 gives 0, the start of the text.
        SCOPED_TRACE(cut.substr(cut.rfind('\n', cut.size() - 2) + 1));
        reason.clear();
        EXPECT_FALSE(parseImageMesh(cut, out, reason));
        EXPECT_FALSE(reason.empty());
        ++cuts;
    }
    // Makes sure that the loop really ran, as a short text would let the test pass without
    // checking much.
    EXPECT_GT(cuts, 10u) << "the mesh has lines to cut at";
}

// A whole file whose triangles leave part of the picture out would leave that part undrawn.
TEST(ImageMesh, AMeshMustCoverEveryVisibleTexelOfItsPicture) {
    const Picture p = paint(40, 30, [](int x, int y) { return softEllipse(x, y, 40, 30, 2); });
    const ImageMesh whole = buildImageMesh(p.w, p.h, p.rgba.data());
    std::string reason;
    // The untouched mesh must pass, which shows that the refusals below come from the triangles
    // taken away.
    EXPECT_TRUE(meshCoversPicture(whole, p.rgba.data(), reason)) << reason;
    const struct {
        const char* what;
        std::function<void(ImageMesh&)> cut;
    } holes[] = {
        {"no triangles", [](ImageMesh& m) { m.opaque.clear(), m.rim.clear(); }},
        {"no interior", [](ImageMesh& m) { m.opaque.clear(); }},
        {"no rim", [](ImageMesh& m) { m.rim.clear(); }},
        {"the last rim triangle gone", [](ImageMesh& m) { m.rim.resize(m.rim.size() - 3); }},
    };
    for (const auto& h : holes) {
        SCOPED_TRACE(h.what);
        // A fresh copy for each case, since the cut changes the mesh in place. Vertices and hash
        // stay as they were; only triangles are missing.
        ImageMesh m = whole;
        h.cut(m);
        reason.clear();
        EXPECT_FALSE(meshCoversPicture(m, p.rgba.data(), reason));
        // Checks the kind of refusal too, so a mesh turned down for some other reason does not
        // count.
        EXPECT_NE(reason.find("outside the mesh"), std::string::npos) << reason;
    }
}

TEST(ImageMesh, TextureTakesOnlyTheMeshOfItsOwnPicture) {
    const Picture p = paint(40, 30, [](int x, int y) { return softEllipse(x, y, 40, 30, 2); });
    RefPtr<Texture> t(Texture::createFromPixels(p.w, p.h, p.rgba, "e.png"));
    ImageMesh other = buildImageMesh(p.w, p.h, p.rgba.data());
    // Flipping one bit is enough: the hash then certainly differs while size and triangles still
    // fit.
    other.alphaHash ^= 1;  // the same size, another picture
    EXPECT_FALSE(t->setMesh(other));
    // A refused mesh must leave nothing behind on the texture.
    EXPECT_EQ(t->mesh(), nullptr);
    const Picture small = paint(20, 30, [](int x, int y) { return softEllipse(x, y, 20, 30, 2); });
    // This mesh is correct for its own picture, but that is 20 wide instead of 40.
    EXPECT_FALSE(t->setMesh(buildImageMesh(small.w, small.h, small.rgba.data())));
    EXPECT_TRUE(t->setMesh(buildImageMesh(p.w, p.h, p.rgba.data())));
    ASSERT_NE(t->mesh(), nullptr);
    EXPECT_FALSE(t->mesh()->opaque.empty());
    drainAutoreleasePool();  // the texture made here was autoreleased
}

TEST(ImageMesh, CacheLoadsTheMeshBesideThePngAndLogsOneThatDoesNotFit) {
    rtest::AssetScope assets;
    std::vector<std::string> logged;
    // The lambda captures nothing and gets the vector through the user pointer, so the vector must
    // live until the sink is removed.
    const int sink = addLogSink([](void* user, const char* text, const char*, LogPriority,
                                   bool) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
                                &logged);
    // The same alpha as in the picture p below. The colours differ, white here and premultiplied
    // there, but the mesh is matched by alpha, so one mesh serves all these files.
    const auto ellipse = [](int x, int y) { return Color4B{255, 255, 255, softEllipse(x, y, 40, 30, 2)}; };
    assets.folder.writePng("good.png", 40, 30, ellipse);
    assets.folder.writePng("stale.png", 40, 30, ellipse);
    assets.folder.writePng("broken.png", 40, 30, ellipse);
    assets.folder.writePng("none.png", 40, 30, ellipse);
    const Picture p = paint(40, 30, [](int x, int y) { return softEllipse(x, y, 40, 30, 2); });
    ImageMesh mesh = buildImageMesh(p.w, p.h, p.rgba.data());
    assets.folder.writeBytes("good.mesh", formatImageMesh(mesh));
    // Makes the hash wrong for stale.mesh alone; the same flip further down restores it for the
    // files written after that.
    mesh.alphaHash ^= 1;
    assets.folder.writeBytes("stale.mesh", formatImageMesh(mesh));
    assets.folder.writeBytes("broken.mesh", "image-mesh 1 40 30 0\nv 0 0\no 0 0 9\n");
    assets.folder.writePng("cut.png", 40, 30, ellipse);
    assets.folder.writePng("holed.png", 40, 30, ellipse);
    mesh.alphaHash ^= 1;
    const std::string good = formatImageMesh(mesh);
    assets.folder.writeBytes("cut.mesh", good.substr(0, good.find('\n') + 1));  // its first line only
    ImageMesh holed = mesh;
    // Size, hash and form are all right here, so this mesh can only be turned down by the check
    // that it covers the picture.
    holed.rim.clear();
    assets.folder.writeBytes("holed.mesh", formatImageMesh(holed));

    // Loading the picture also looks for a .mesh file of the same name beside it. A bad mesh costs
    // only the mesh: the textures below are still returned and can be asked for it.
    EXPECT_NE(TextureCache::instance().get("good.png")->mesh(), nullptr);
    EXPECT_EQ(TextureCache::instance().get("none.png")->mesh(), nullptr);
    EXPECT_EQ(TextureCache::instance().get("stale.png")->mesh(), nullptr);
    EXPECT_EQ(TextureCache::instance().get("broken.png")->mesh(), nullptr);
    EXPECT_EQ(TextureCache::instance().get("cut.png")->mesh(), nullptr);
    EXPECT_EQ(TextureCache::instance().get("holed.png")->mesh(), nullptr);
    // Removed before the results are examined, so that nothing logged later is added to the list.
    removeLogSink(sink);
    auto mentions = [&](const std::string& s) {
        return std::any_of(logged.begin(), logged.end(),
                           [&](const std::string& l) { return l.find(s) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("stale.mesh")) << "a mesh of another picture is named";
    EXPECT_TRUE(mentions("broken.mesh")) << "an unreadable mesh is named";
    EXPECT_TRUE(mentions("cut.mesh\" cannot be read (cut short")) << "a mesh cut short is named";
    EXPECT_TRUE(mentions("holed.mesh\" does not cover its picture")) << "a mesh with a hole is named";
    EXPECT_FALSE(mentions("good.mesh"));
    // Having no mesh file is an ordinary case and must not be logged.
    EXPECT_FALSE(mentions("none"));
}

namespace {

// A picture missing or damaged in an installation whose mesh is intact: the placeholder takes the
// size the build recorded, so what the game places on the picture stays where it belongs.
TEST(ImageMesh, APlaceholderTakesThePicturesRecordedSize) {
    rtest::AssetScope assets;
    const Picture p = paint(40, 30, [](int x, int y) { return softEllipse(x, y, 40, 30, 2); });
    const std::string mesh = formatImageMesh(buildImageMesh(p.w, p.h, p.rgba.data()));
    // Three ways to lose the picture: a damaged file with its mesh, no file at all but a mesh, and
    // a damaged file without a mesh.
    assets.folder.writeBytes("damaged.png", "not a png");
    assets.folder.writeBytes("damaged.mesh", mesh);
    assets.folder.writeBytes("gone.mesh", mesh);
    assets.folder.writeBytes("nomesh.png", "not a png");
    struct Case {
        const char* file;
        int w, h;
    };
    const Case cases[] = {{"damaged.png", 40, 30},
                          {"gone.png", 40, 30},
                          {"nomesh.png", Texture::kPlaceholderSize, Texture::kPlaceholderSize}};
    for (const Case& c : cases) {
        // The cache has to return a texture even when the picture cannot be read, as the result is
        // used without a null check.
        Texture* t = TextureCache::instance().get(c.file);
        EXPECT_TRUE(t->isPlaceholder()) << c.file;
        // With a mesh the size is the 40 x 30 written in its first line; without one the
        // placeholder falls back to its own fixed size.
        EXPECT_EQ(t->width(), c.w) << c.file;
        EXPECT_EQ(t->height(), c.h) << c.file;
    }
}

}  // namespace
