// The built images: every picture the game names is listed in the manifest, has an SVG source,
// is built into the asset folder and decodes; the recompressed files hold exactly the pixels of the
// plain renders; pictures that replace or overlay each other agree in size, so swapping one for the
// other moves nothing on screen; and every picture fades out inside its own box, so no faint rectangle
// shows where a shadow or a glow was cut off at the image's edge.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/render/ImageCodec.h"
#include "engine/render/ImageMesh.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> manifestLines() {
    std::ifstream in(std::string(PP_SOURCE_DIR) + "/assets/manifest/images.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Size {
    int width = 0;
    int height = 0;
};

// Decodes a built image; on failure records why and returns a zero size.
Size decodeBuilt(const std::string& name, std::string& reason) {
    std::ifstream in(std::string(PP_ASSET_DIR) + "/" + name, std::ios::binary);
    if (!in) {
        reason = "not built";
        return {};
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eng::DecodedImage image;
    if (!eng::decodePng(bytes, image, reason)) return {};
    return {image.width, image.height};
}

// The strongest alpha on each of the four outer rows and columns (top, bottom, left, right).
struct EdgeAlpha {
    int top = 0, bottom = 0, left = 0, right = 0;
    int max() const { return std::max(std::max(top, bottom), std::max(left, right)); }
};

bool edgeAlpha(const std::string& path, EdgeAlpha& out, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "not built";
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eng::DecodedImage image;
    if (!eng::decodePng(bytes, image, reason)) return false;
    auto alpha = [&](int x, int y) {
        return static_cast<int>(image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + 3]);
    };
    for (int x = 0; x < image.width; ++x) {
        out.top = std::max(out.top, alpha(x, 0));
        out.bottom = std::max(out.bottom, alpha(x, image.height - 1));
    }
    for (int y = 0; y < image.height; ++y) {
        out.left = std::max(out.left, alpha(0, y));
        out.right = std::max(out.right, alpha(image.width - 1, y));
    }
    return true;
}

std::string describe(const EdgeAlpha& e) {
    return "alpha top " + std::to_string(e.top) + ", bottom " + std::to_string(e.bottom) + ", left " +
           std::to_string(e.left) + ", right " + std::to_string(e.right);
}

Size builtSize(const std::string& name) {
    std::string reason;
    Size s = decodeBuilt(name, reason);
    EXPECT_GT(s.width, 0) << name << ": " << reason;
    return s;
}

TEST(AssetImages, ManifestListsEachImageOnceAsPng) {
    std::vector<std::string> lines = manifestLines();
    ASSERT_FALSE(lines.empty()) << "assets/manifest/images.txt is missing or empty";
    std::set<std::string> seen;
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.size() > 4 && line.substr(line.size() - 4) == ".png") << "not a PNG name: '" << line << "'";
        EXPECT_TRUE(seen.insert(line).second) << "listed twice: " << line;
    }
}

TEST(AssetImages, EveryManifestImageIsBuiltAndDecodes) {
    for (const std::string& name : manifestLines()) {
        std::string reason;
        Size s = decodeBuilt(name, reason);
        EXPECT_TRUE(s.width > 0 && s.height > 0) << name << ": " << reason;
    }
}

// A PNG decoded as stored (straight alpha, no premultiplying), so that even the colour hidden under a
// fully transparent pixel takes part in a comparison.
struct Straight {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    std::string error;
};

Straight decodeStraight(const fs::path& file) {
    Straight out;
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        out.error = "missing or empty";
        return out;
    }
    int channels = 0;
    unsigned char* data =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &out.width, &out.height, &channels, 4);
    if (data == nullptr) {
        out.error = stbi_failure_reason() != nullptr ? stbi_failure_reason() : "does not decode";
        return out;
    }
    out.rgba.assign(data, data + static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    stbi_image_free(data);
    return out;
}

// The mesher's every mesh is one the game takes: whole, made for its picture, covering every visible
// texel of it (a mesh refused at run time would quietly cost the picture its savings).
// Both picture sets; only the pictures of today's sources (a build folder keeps what an older build
// made of a source since removed).
TEST(AssetImages, EveryBuiltMeshReadsAndCoversItsPicture) {
    std::set<std::string> sources;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(PP_SOURCE_DIR) / "assets" / "images"))
        if (e.path().extension() == ".svg") sources.insert(e.path().stem().string());
    size_t meshes = 0;
    for (const fs::path& folder : {fs::path(PP_ASSET_DIR), fs::path(PP_ASSET_DIR) / "2x"}) {
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().extension() != ".mesh" || sources.count(e.path().stem().string()) == 0) continue;
            ++meshes;
            const std::string name = e.path().filename().string();
            std::ifstream in(e.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            eng::ImageMesh mesh;
            std::string reason;
            ASSERT_TRUE(eng::parseImageMesh(text, mesh, reason)) << name << ": " << reason;
            fs::path png = e.path();
            png.replace_extension(".png");
            const Straight picture = decodeStraight(png);
            ASSERT_TRUE(picture.error.empty()) << png << ": " << picture.error;
            ASSERT_EQ(mesh.width, picture.width) << name;
            ASSERT_EQ(mesh.height, picture.height) << name;
            EXPECT_EQ(mesh.alphaHash, eng::imageAlphaHash(picture.width, picture.height, picture.rgba.data())) << name;
            EXPECT_TRUE(eng::meshCoversPicture(mesh, picture.rgba.data(), reason)) << name << ": " << reason;
        }
    }
    EXPECT_GT(meshes, 0u) << "the build writes a mesh beside each picture";
}

TEST(AssetImages, RecompressedImagesKeepEveryPixelOfTheRender) {
    // The build renders each picture, then recompresses it losslessly; the game gets the second.
    const fs::path renders = fs::path(PP_BINARY_DIR) / "png-render";
    ASSERT_TRUE(fs::is_directory(renders)) << renders << " is missing";
    int compared = 0;
    uintmax_t renderBytes = 0, builtBytes = 0;
    for (const auto& entry : fs::directory_iterator(renders)) {
        if (entry.path().extension() != ".png") continue;
        const fs::path builtFile = fs::path(PP_ASSET_DIR) / entry.path().filename();
        const std::string name = entry.path().filename().string();
        const Straight render = decodeStraight(entry.path());
        const Straight built = decodeStraight(builtFile);
        ASSERT_TRUE(render.error.empty()) << "render of " << name << ": " << render.error;
        ASSERT_TRUE(built.error.empty()) << "built " << name << ": " << built.error;
        ASSERT_EQ(built.width, render.width) << name;
        ASSERT_EQ(built.height, render.height) << name;
        size_t differing = 0;
        for (size_t i = 0; i < render.rgba.size(); i += 4)
            if (std::memcmp(&render.rgba[i], &built.rgba[i], 4) != 0) ++differing;
        EXPECT_EQ(differing, 0u) << name << ": pixels differ from the render";
        renderBytes += fs::file_size(entry.path());
        builtBytes += fs::file_size(builtFile);
        ++compared;
    }
    EXPECT_GE(compared, static_cast<int>(manifestLines().size())) << "fewer renders than listed images";
    // Recompressing must pay for itself: the point of it is a lighter download.
    EXPECT_LT(builtBytes, renderBytes) << "the recompressed images are no smaller than the renders";
}

TEST(AssetImages, SourcesAndManifestAgree) {
    // Particle textures live in their own folder and are named by the particle files instead.
    const fs::path images = fs::path(PP_SOURCE_DIR) / "assets" / "images";
    std::set<std::string> sources;
    for (const auto& entry : fs::directory_iterator(images))
        if (entry.is_regular_file() && entry.path().extension() == ".svg")
            sources.insert(entry.path().stem().string() + ".png");
    std::set<std::string> listed;
    for (const std::string& name : manifestLines()) listed.insert(name);
    for (const std::string& name : listed) EXPECT_TRUE(sources.count(name)) << "no SVG source for " << name;
    for (const std::string& name : sources) EXPECT_TRUE(listed.count(name)) << "not in the manifest: " << name;
}

TEST(AssetImages, PicturesThatStandInForEachOtherHaveOneSize) {
    // An image replaced on a sprite keeps the sprite's centre, and an overlay or child drawn at its
    // parent's centre must cover it exactly: a size mismatch would shift or misplace the picture.
    const std::vector<std::vector<std::string>> groups = {
        {"Tap_1.png", "Tap_2.png"},
        {"Stove_2.png", "Stove_3.png"},
        {"OilBottle_1.png", "OilBottle_2.png"},
        {"TapOil_0.png", "TapOil_1.png", "TapOil_2.png"},
        {"Toaster_1.png", "Toaster_2.png", "Toaster_3.png"},
        {"Bread_1.png", "Bread_2.png"},
        {"HD_Bread_1.png", "HD_Bread_2.png"},
        {"SauceRedSadow.png", "SauceRedMove.png", "SauceYellowSadow.png", "SauceYellowMove.png"},
        {"SauceRed.png", "SauceYellow.png"},
        {"MS_Sound_0.png", "MS_Sound_1.png"},
        {"Nozel_0.png", "Nozel_1.png"},
        {"Glass_1.png", "Glass_2.png", "Liquid_1.png", "Liquid_2.png", "Liquid_3.png", "Liquid_4.png"},
        {"Loading_1.png", "Loading_2.png", "Loading_3.png"},
        {"Egg_1.png", "Egg_2.png", "Egg_3.png"},
        {"Egg_Yough_1.png", "Egg_Yough_2.png", "Egg_Yough_3.png", "Egg_Yough_4.png", "Egg_Yough_5.png"},
        {"Egg_Yough_6.png", "Egg_Yough_7.png"},
        {"Meet_1.png", "Meet_2.png"},
        {"SW_Tikki_1.png", "SW_Tikki_2.png"},
        {"HotDog_1.png", "HotDog_2.png", "HotDog_3.png"},
        {"Salt_1.png", "Pepper_1.png"},
        {"Plate_1.png", "Plate_2.png", "Plate_3.png", "Plate_4.png", "Plate_5.png", "Plate_6.png", "Plate_7.png",
         "Plate_8.png", "Plate_9.png"},
        {"LS_Level_1.png", "LS_Level_2.png", "LS_Level_3.png", "LS_Level_4.png"},
    };
    for (const auto& group : groups) {
        Size first = builtSize(group.front());
        for (size_t i = 1; i < group.size(); ++i) {
            Size s = builtSize(group[i]);
            EXPECT_TRUE(s.width == first.width && s.height == first.height)
                << group[i] << " is " << s.width << "x" << s.height << " but " << group.front() << " is " << first.width
                << "x" << first.height;
        }
    }
}

TEST(AssetImages, FullScreenPicturesCoverTheVisibleLayer) {
    // Layers are squeezed to 0.8 vertically about their centre, so a full-screen picture at the
    // centre must run from y = -128 to 1152: 768 x 1280.
    for (const char* name : {"CommonBG.png", "CommonBGEating.png", "LS_BG.png", "LoadingBG.png", "splash-screen.png"}) {
        Size s = builtSize(name);
        EXPECT_TRUE(s.width == 768 && s.height == 1280) << name << " is " << s.width << "x" << s.height;
    }
}

// Pictures allowed to reach their own edge, each with the reason.
const std::map<std::string, std::string>& edgeAllowed() {
    static const std::map<std::string, std::string> allowed = {
        {"CommonBG.png", "full-screen background"},
        {"CommonBGEating.png", "full-screen background"},
        {"LS_BG.png", "full-screen background"},
        {"LoadingBG.png", "full-screen background"},
        {"splash-screen.png", "full-screen picture"},
        {"Oil_Pour_1.png", "the stream joins the bottle's lip at its top and the oil at its bottom"},
        {"Oil_Pour_2.png", "the stream joins the bottle's lip at its top and the oil at its bottom"},
    };
    return allowed;
}

// Every image the game names: the manifest and the particles' textures.
std::vector<std::string> namedImages() {
    std::vector<std::string> names = manifestLines();
    const fs::path particles = fs::path(PP_SOURCE_DIR) / "assets" / "images" / "particles";
    if (fs::is_directory(particles))
        for (const auto& entry : fs::directory_iterator(particles))
            if (entry.path().extension() == ".svg") names.push_back(entry.path().stem().string() + ".png");
    return names;
}

TEST(AssetImages, EveryPictureFadesOutInsideItsBox) {
    // Anything left on the outer rows and columns is cut off there: a shadow or a soft edge shows
    // as a faint straight line, a rectangle round a plate. Only pictures that fill the screen or
    // must meet another picture at their edge may touch it.
    for (const std::string& name : namedImages()) {
        if (edgeAllowed().count(name)) continue;
        EdgeAlpha e;
        std::string reason;
        ASSERT_TRUE(edgeAlpha(std::string(PP_ASSET_DIR) + "/" + name, e, reason)) << name << ": " << reason;
        EXPECT_EQ(e.max(), 0) << name << " is cut off at its edge (" << describe(e) << ")";
    }
}

TEST(AssetImages, PicturesAllowedAtTheEdgeReachIt) {
    // The list stays honest: a picture on it that no longer reaches its edge is taken off.
    const std::vector<std::string> named = namedImages();
    for (const auto& [name, why] : edgeAllowed()) {
        EXPECT_NE(std::find(named.begin(), named.end(), name), named.end()) << name << " is not an image of the game";
        EdgeAlpha e;
        std::string reason;
        ASSERT_TRUE(edgeAlpha(std::string(PP_ASSET_DIR) + "/" + name, e, reason)) << name << ": " << reason;
        EXPECT_GT(e.max(), 0) << name << " is listed (" << why << ") but fades out inside its box";
    }
}

TEST(AssetImages, ControlsForSmallFingersAreBigEnough) {
    // Shown at scale 1, these pictures are their own touch areas.
    for (const char* name : {"Toaster_Switch.png", "Stove_2.png", "Stove_3.png"}) {
        Size s = builtSize(name);
        EXPECT_GE(std::min(s.width, s.height), 120) << name << " is " << s.width << "x" << s.height;
    }
}

TEST(AssetImages, ChildrenFitInsideTheirParents) {
    struct Case {
        const char* parent;
        const char* child;
        float x, y;  // the child's centre in the parent's coordinates (origin lower left)
    };
    // The progress bar sits in its frame and the video badge on its board.
    const Case cases[] = {
        {"ProgressBG.png", "ProgressBAR.png", 185, 39},
        {"LS_Level_1.png", "btnVideos.png", 260, 250},
    };
    for (const Case& c : cases) {
        Size p = builtSize(c.parent), k = builtSize(c.child);
        EXPECT_GE(c.x - k.width / 2.0f, 0) << c.child << " sticks out left of " << c.parent;
        EXPECT_LE(c.x + k.width / 2.0f, p.width) << c.child << " sticks out right of " << c.parent;
        EXPECT_GE(c.y - k.height / 2.0f, 0) << c.child << " sticks out below " << c.parent;
        EXPECT_LE(c.y + k.height / 2.0f, p.height) << c.child << " sticks out above " << c.parent;
    }
    // The popup's controls: centres on the board, symmetric about its middle.
    Size board = builtSize("Exit_Popup.png");
    EXPECT_NEAR((147.5 + 367.1) / 2.0, board.width / 2.0, 2.0) << "No and Yes are not centred on the board";
    EXPECT_GT(board.height, 81.69 * 2) << "the controls would hang below the board";
}

}  // namespace
