// The bands beside the design, in real pixels: at every window shape the game is played in, each
// background's bands show more of its place, not the picture beside them turned over (a mirror
// shows a pan twice, the cloth's stripes as a V, the rays with a second centre), and not black.
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/render/ImageCodec.h"
#include "engine/scene/SceneManager.h"
#include "shell_Support.h"

namespace {

struct Shape {
    int w, h;
};
const Shape kShapes[] = {{390, 844}, {360, 800}, {810, 1080}, {1080, 1080}, {1280, 800}, {1920, 1080}, {2560, 1080}};

struct Background {
    const char* picture;
    game::SceneCode code;  // 0: the splash screen
    const char* screen;
};
const Background kBackgrounds[] = {
    {"splash-screen.png", 0, "SplashScreen"}, {"LoadingBG.png", 1, "LoadingScreen"},
    {"CommonBG.png", 1, "MainScreen"},        {"LS_BG.png", 2, "LevelScreen"},
    {"CommonBGEating.png", 3, "EatingView"},
};

// A band mirrored from the picture repeats the strip beside it pixel for pixel: the mean difference
// per channel to that strip turned over is 0.00 of 255 at every shape here. Painted, the place goes
// on and differs from it: 3.8 at the least (the kitchen's plain tiles beside a 3:4 window, where only
// the shelves and the counter's grain tell them apart), 8 to 45 for the others.
constexpr double kPaintedAbove = 3.0;

class Bands : public shelltest::Game, public ::testing::WithParamInterface<Background> {
protected:
    // The screen with everything on it hidden but its background (and the bands it draws).
    bool showBackgroundOnly(Shape s, const Background& b, eng::DecodedImage& shot) {
        eng::TestRunner::Options o;
        o.gl = true;
        o.drawEveryFrame = false;
        o.windowWidth = s.w;
        o.windowHeight = s.h;
        game::resetGameState();
        launch(b.code, o);
        if (!runner->runUntilScene(b.screen, 15.0)) return false;
        runner->runFor(0.5);
        eng::Node* screen = runner->screen();
        for (eng::Node* child : screen->getChildren()) {
            if (shelltest::fileOf(child) != b.picture) {
                child->setVisible(false);
                continue;
            }
            for (eng::Node* part : child->getChildren()) part->setVisible(part->describeClass() == "PaintedBands");
        }
        const std::string file = folder.path + "/frame.png";
        if (!runner->screenshot(file)) return false;
        std::ifstream in(file, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string reason;
        return eng::decodePng(bytes, shot, reason);
    }
    shelltest::TempFolder folder;
};

// One band: `n` rows or columns outwards from the design's edge, each compared with the row or
// column as far inside the design (its mirror image).
struct Band {
    const char* name;
    int edge;     // first pixel row or column outside the design, going outwards
    int step;     // -1 or +1: outwards
    int n;        // rows or columns
    bool across;  // a band above or below (rows) rather than beside (columns)
};

TEST_P(Bands, EveryBandShowsMoreOfThePlaceNotAMirrorAndNoBlack) {
    const Background& b = GetParam();
    for (Shape s : kShapes) {
        SCOPED_TRACE(testing::Message() << b.picture << " " << s.w << "x" << s.h);
        eng::DecodedImage shot;
        ASSERT_TRUE(showBackgroundOnly(s, b, shot));
        if (!runner->rendering()) GTEST_SKIP() << "no headless GL on this machine";
        ASSERT_EQ(shot.width, s.w);
        // The design's rectangle in pixels (top left origin), whole pixels inside it.
        const double scale = std::min(s.w / 768.0, s.h / 1280.0);
        const int x0 = static_cast<int>(std::ceil((s.w - 768.0 * scale) / 2 - 0.01));
        const int y0 = static_cast<int>(std::ceil((s.h - 1280.0 * scale) / 2 - 0.01));
        const int x1 = s.w - x0, y1 = s.h - y0;  // one past the last design pixel
        std::vector<Band> bands;
        if (x0 >= 8) bands = {{"left", x0 - 1, -1, x0, false}, {"right", x1, +1, s.w - x1, false}};
        if (y0 >= 8) bands = {{"top", y0 - 1, -1, y0, true}, {"bottom", y1, +1, s.h - y1, true}};
        ASSERT_EQ(bands.size(), 2u) << "every shape here has bands";
        auto at = [&](int x, int y) { return &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4]; };
        for (const Band& band : bands) {
            SCOPED_TRACE(band.name);
            double diff = 0;
            long compared = 0, black = 0;
            const int length = band.across ? s.w : s.h;
            const int inside = band.step < 0 ? band.edge + 1 : band.edge - 1;  // the design's edge pixel
            for (int i = 0; i < band.n; ++i) {
                const int out = band.edge + band.step * i, in = inside - band.step * i;
                for (int j = 0; j < length; ++j) {
                    const uint8_t* p = band.across ? at(j, out) : at(out, j);
                    const uint8_t* q = band.across ? at(j, in) : at(in, j);
                    black += p[0] < 8 && p[1] < 8 && p[2] < 8;
                    for (int c = 0; c < 3; ++c) diff += std::abs(p[c] - q[c]);
                    ++compared;
                }
            }
            EXPECT_EQ(black, 0) << "black pixels of " << compared;
            const double mean = diff / (3.0 * static_cast<double>(compared));
            EXPECT_GT(mean, kPaintedAbove) << "the band is the design beside it turned over";
        }
    }
}

void PrintTo(const Background& b, std::ostream* os) { *os << b.picture; }

INSTANTIATE_TEST_SUITE_P(Backgrounds, Bands, ::testing::ValuesIn(kBackgrounds),
                         [](const auto& info) { return std::string(info.param.screen); });

}  // namespace
