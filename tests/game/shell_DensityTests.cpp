// The second density: a window that shows the pictures more than 1.25 times their size draws them
// from the double set, rendered from the same sources at twice the size, so the screen is as sharp
// as the art itself; a smaller one keeps the single set. Either way every node keeps its size,
// position and box in design units.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"
#include "game/shell/ScreenFrame.h"
#include "shell_Support.h"

namespace {

struct Screen {
    game::SceneCode code;
    const char* name;
    const char* picture;  // its background's source, under assets/images/
};
const Screen kScreens[] = {{1, "MainScreen", "CommonBG"}, {6, "FryRecipeView", "CommonBG"}};

bool readPng(const std::string& file, eng::DecodedImage& out) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string reason;
    return !bytes.empty() && eng::decodePng(bytes, out, reason);
}

// Mean difference per colour channel (0-255) of two pictures of one size.
double meanDifference(const eng::DecodedImage& a, const eng::DecodedImage& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c) sum += std::abs(a.rgba[i + c] - b.rgba[i + c]);
    return sum / (3.0 * static_cast<double>(a.rgba.size() / 4));
}

// `small` enlarged to w x h with bilinear filtering, as a GPU draws a single picture enlarged.
eng::DecodedImage enlarged(const eng::DecodedImage& small, int w, int h) {
    eng::DecodedImage out;
    out.width = w;
    out.height = h;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const double sy = std::clamp((y + 0.5) * small.height / h - 0.5, 0.0, small.height - 1.0);
        const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, small.height - 1);
        for (int x = 0; x < w; ++x) {
            const double sx = std::clamp((x + 0.5) * small.width / w - 0.5, 0.0, small.width - 1.0);
            const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, small.width - 1);
            const double fx = sx - x0, fy = sy - y0;
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int px, int py) {
                    return small.rgba[(static_cast<size_t>(py) * small.width + px) * 4 + c];
                };
                const double v = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
                                 (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
                rgba[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(std::lround(v));
            }
        }
    }
    out.rgba = rgba;
    return out;
}

class Density : public shelltest::Game {
protected:
    // The screen in a w x h window; returns its background, null when it does not show.
    eng::Sprite* show(const Screen& sc, int w, int h) {
        eng::TestRunner::Options o;
        o.gl = true;
        o.drawEveryFrame = false;
        o.windowWidth = w;
        o.windowHeight = h;
        game::resetGameState();
        launch(sc.code, o);
        if (!runner->runUntilScene(sc.name, 15.0)) return nullptr;
        runner->runFor(3.0);
        auto* screen = dynamic_cast<game::ScreenFrame*>(runner->screen());
        return screen ? screen->background : nullptr;
    }
    // The frame with nothing but the background shown.
    bool backgroundOnly(eng::Sprite* background, eng::DecodedImage& shot) {
        for (eng::Node* child : runner->screen()->getChildren()) child->setVisible(child == background);
        for (eng::Node* part : background->getChildren()) part->setVisible(false);
        const std::string file = folder.path + "/frame.png";
        return runner->screenshot(file) && readPng(file, shot);
    }
    shelltest::TempFolder folder;
};

TEST_F(Density, TwiceTheDesignDrawsTheDoubleSetAsSharpAsTheArt) {
    for (const Screen& sc : kScreens) {
        SCOPED_TRACE(sc.name);
        eng::Sprite* background = show(sc, 1536, 2560);
        ASSERT_NE(background, nullptr);
        if (!runner->rendering()) GTEST_SKIP() << "no headless GL on this machine";
        EXPECT_EQ(background->getTexture()->density(), 2);
        EXPECT_EQ(background->getContentSize(), eng::Size(768, 1280)) << "drawn at half scale";
        eng::DecodedImage shot;
        ASSERT_TRUE(backgroundOnly(background, shot));
        // The art itself at the window's size, from its source.
        const std::string art = folder.path + "/art.png";
        const std::string command = std::string("rsvg-convert --width=1536 --height=2560 --output=") + art + " " +
                                    PP_SOURCE_DIR + "/assets/images/" + sc.picture + ".svg";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        eng::DecodedImage want, single;
        ASSERT_TRUE(readPng(art, want));
        ASSERT_TRUE(readPng(std::string(PP_ASSET_DIR) + "/" + sc.picture + ".png", single));
        ASSERT_EQ(shot.width, want.width);
        ASSERT_EQ(shot.height, want.height);
        const double sharp = meanDifference(shot, want);
        const double soft = meanDifference(enlarged(single, want.width, want.height), want);
        EXPECT_LT(sharp, soft) << "the single set enlarged is as close to the art";
        EXPECT_LT(sharp, 0.5) << "the double set drawn at its own size is the art";
    }
}

TEST_F(Density, TheDesignsOwnSizeKeepsTheSingleSet) {
    for (const Screen& sc : kScreens) {
        SCOPED_TRACE(sc.name);
        eng::Sprite* background = show(sc, 768, 1280);
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->getTexture()->density(), 1);
        EXPECT_EQ(background->getTexture()->width(), 768);
    }
}

TEST_F(Density, EveryNodeKeepsItsSizeAndPlaceInEitherSet) {
    for (const Screen& sc : kScreens) {
        SCOPED_TRACE(sc.name);
        ASSERT_NE(show(sc, 768, 1280), nullptr);
        const std::string single = runner->dump();
        ASSERT_NE(show(sc, 1536, 2560), nullptr);
        ASSERT_EQ(dynamic_cast<game::ScreenFrame*>(runner->screen())->background->getTexture()->density(), 2);
        EXPECT_EQ(runner->dump(), single);
    }
}

}  // namespace
