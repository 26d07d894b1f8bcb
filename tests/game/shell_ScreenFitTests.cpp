// The picture at every window shape: the portrait design shown whole and undistorted (the 3:5
// picture scaled and centred), the bands showing the screen's background continued, never black,
// and touches mapped through the same fit.
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/render/ImageCodec.h"
#include "engine/scene/SceneManager.h"
#include "game/screens/MainScreen.h"
#include "shell_Support.h"

namespace {

struct Shape {
    int w, h;
};
const Shape kShapes[] = {{540, 1170}, {600, 1000}, {768, 1024}, {1080, 1080}, {1280, 800}};

// The 3:5 picture's rectangle in a frame of `s`, in pixels (origin top left): x, y, width, height.
struct Area {
    double x, y, w, h;
};
Area pictureArea(Shape s) {
    const double scale = std::min(s.w / 600.0, s.h / 1000.0);
    const double w = 600.0 * scale, h = 1000.0 * scale;
    return {(s.w - w) / 2, (s.h - h) / 2, w, h};
}

class Fit : public shelltest::Game {
protected:
    // The screen `screenClass` towards scene `code`, in a window of `s`, `seconds` after it shows.
    bool show(Shape s, game::SceneCode code, const std::string& screenClass, double seconds, bool gl) {
        eng::TestRunner::Options o;
        o.gl = gl;
        o.drawEveryFrame = false;  // only the screenshot's frame
        o.windowWidth = s.w;
        o.windowHeight = s.h;
        game::resetGameState();
        launch(code, o);
        if (!runner->runUntilScene(screenClass, 15.0)) return false;
        runner->runFor(seconds);
        return true;
    }
    bool frame(eng::DecodedImage& out) {
        const std::string file = folder.path + "/frame.png";
        if (!runner->screenshot(file)) return false;
        std::ifstream in(file, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string reason;
        return eng::decodePng(bytes, out, reason);
    }
    shelltest::TempFolder folder;
};

TEST_F(Fit, TheDesignIsShownWholeCentredAndUndistorted) {
    for (Shape s : kShapes) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        ASSERT_TRUE(show(s, 1, "MainScreen", 3.0, false));
        eng::SceneManager& sm = eng::SceneManager::instance();
        const eng::AffineTransform fit = sm.designToFrame();
        const Area a = pictureArea(s);
        // The design rectangle lands on the 3:5 picture's rectangle (frame origin bottom left).
        const eng::Rect shown = fit.apply(eng::Rect(0, 0, 768, 1024));
        EXPECT_NEAR(shown.minX(), a.x, 0.01);
        EXPECT_NEAR(shown.size.width, a.w, 0.01);
        EXPECT_NEAR(shown.minY(), a.y, 0.01);
        EXPECT_NEAR(shown.size.height, a.h, 0.01);
        // A round control is drawn round: its box in frame pixels keeps the image's shape.
        auto* menu = runner->screenAs<game::MainScreen>();
        const eng::Size image = menu->soundButton->getContentSize();
        const eng::Rect box =
            (fit * menu->soundButton->nodeToWorldTransform()).apply(eng::Rect(0, 0, image.width, image.height));
        const double aspect = box.size.width / box.size.height, want = image.width / image.height;
        EXPECT_NEAR(aspect / want, 1.0, 0.02);
        // And a touch on the play control starts the game.
        tapOn(menu->playButton);
        EXPECT_TRUE(runner->runUntilScene("LevelScreen", 10.0));
    }
}

TEST_F(Fit, ATouchInABandHitsNothing) {
    ASSERT_TRUE(show({1280, 800}, 1, "MainScreen", 3.0, false));
    eng::SceneManager& sm = eng::SceneManager::instance();
    auto* menu = runner->screenAs<game::MainScreen>();
    const eng::Vec2 play = shelltest::pointOn(menu->playButton);
    // The same height as the play control, in the band at the left (design x below 0).
    const eng::Rect visible = sm.visibleDesignRect();
    ASSERT_LT(visible.minX(), -100.0f);
    EXPECT_FALSE(sm.inDesign(eng::Vec2(-50.0f, play.y)));
    runner->tap(eng::Vec2(-50.0f, play.y));
    runner->runFor(2.0);
    EXPECT_EQ(screenName(), "MainScreen");
    EXPECT_EQ(runner->audio().countPlays("Tap Button.mp3"), 0);
}

// In real pixels: the picture inside equals the 3:5 window's picture scaled; no black in the bands.
TEST_F(Fit, ThePictureIsTheThreeByFivePictureScaledWithTheBandsFilled) {
    struct Screen {
        game::SceneCode code;
        const char* name;
        double seconds;
    };
    const Screen screens[] = {{1, "MainScreen", 3.0}, {6, "FryRecipeView", 3.0}, {3, "EatingView", 3.0}};
    for (const Screen& sc : screens) {
        for (Shape s : kShapes) {
            SCOPED_TRACE(testing::Message() << sc.name << " " << s.w << "x" << s.h);
            ASSERT_TRUE(show(s, sc.code, sc.name, sc.seconds, true));
            if (!runner->rendering()) GTEST_SKIP() << "no headless GL on this machine";
            eng::DecodedImage shot;
            ASSERT_TRUE(frame(shot));
            const Area a = pictureArea(s);
            // The same screen at the same moment in a 3:5 window of the picture's size.
            const Shape ref{static_cast<int>(std::lround(a.w)), static_cast<int>(std::lround(a.h))};
            ASSERT_TRUE(show(ref, sc.code, sc.name, sc.seconds, true));
            eng::DecodedImage want;
            ASSERT_TRUE(frame(want));
            long compared = 0, close = 0;
            double diff = 0;
            for (int y = 2; y < want.height - 2; ++y) {
                for (int x = 2; x < want.width - 2; ++x) {
                    const int sx = static_cast<int>(std::lround(a.x + x * a.w / want.width));
                    const int sy = static_cast<int>(std::lround(a.y + y * a.h / want.height));
                    if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) continue;
                    int worst = 0;
                    for (int c = 0; c < 3; ++c) {
                        const int d = std::abs(shot.rgba[(static_cast<size_t>(sy) * shot.width + sx) * 4 + c] -
                                               want.rgba[(static_cast<size_t>(y) * want.width + x) * 4 + c]);
                        diff += d;
                        worst = std::max(worst, d);
                    }
                    ++compared;
                    close += worst <= 40;
                }
            }
            ASSERT_GT(compared, 100000);
            EXPECT_LT(diff / (compared * 3.0), 4.0) << "mean difference per channel";
            EXPECT_GT(static_cast<double>(close) / compared, 0.97);
            // No black pixel outside the picture.
            long black = 0, band = 0;
            for (int y = 0; y < shot.height; ++y) {
                for (int x = 0; x < shot.width; ++x) {
                    const bool inside = x >= a.x - 1 && x < a.x + a.w + 1 && y >= a.y - 1 && y < a.y + a.h + 1;
                    if (inside) continue;
                    ++band;
                    const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
                    black += p[0] < 8 && p[1] < 8 && p[2] < 8;
                }
            }
            EXPECT_EQ(black, 0) << "of " << band << " band pixels";
        }
    }
}

}  // namespace
