// The bite canvas in real pixels (headless GL): a bite makes the food transparent exactly under the
// bite's opaque pixels, and replay redraws the meal whole.
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/base/Assets.h"
#include "engine/render/ImageCodec.h"
#include "tests/game/eating_fixture.h"

namespace serving_test {
namespace {

using eng::Vec2;

class TablePixels : public Table {
protected:
    void startWithGl(int level) {
        eng::TestRunner::Options o;
        o.gl = true;
        start(level, o);
    }
    std::vector<uint8_t> canvas() const { return view->biteCanvas->readPixels(); }
    // Alpha of the canvas pixel (x, y), bottom row first, in layer units (one per pixel).
    static int alphaAt(const std::vector<uint8_t>& px, int x, int y) {
        return px[(static_cast<size_t>(y) * 768 + static_cast<size_t>(x)) * 4 + 3];
    }
};

bool loadImage(const std::string& file, eng::DecodedImage& out) {
    std::ifstream in(eng::findAsset(file), std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string reason;
    return !bytes.empty() && eng::decodePng(bytes, out, reason);
}

TEST_F(TablePixels, ABiteErasesTheFoodUnderItsOpaquePixelsOnly) {
    startWithGl(1);
    if (!runner->rendering()) GTEST_SKIP() << "no headless GL on this machine";
    eng::DecodedImage bite;
    ASSERT_TRUE(loadImage("Bite.png", bite));
    untilEating();
    const std::vector<uint8_t> before = canvas();
    ASSERT_EQ(before.size(), 768u * 1024u * 4u);
    const int mx = static_cast<int>(onMeal().x), my = static_cast<int>(onMeal().y);
    ASSERT_EQ(alphaAt(before, mx, my), 255) << "the meal is in the canvas";

    tapAt(onMeal());
    const Vec2 at = view->touchPoint;
    const std::vector<uint8_t> after = canvas();
    const float left = at.x - static_cast<float>(bite.width) / 2, top = at.y + static_cast<float>(bite.height) / 2;
    // The bite's alpha around an image pixel: all 3 x 3 neighbours opaque, or all clear.
    auto biteAlpha = [&](int u, int v, int want) {
        for (int dv = -1; dv <= 1; ++dv)
            for (int du = -1; du <= 1; ++du) {
                const int uu = u + du, vv = v + dv;
                const int a = (uu < 0 || vv < 0 || uu >= bite.width || vv >= bite.height)
                                  ? 0
                                  : bite.rgba[(static_cast<size_t>(vv) * bite.width + uu) * 4 + 3];
                if (a != want) return false;
            }
        return true;
    };
    int erased = 0, kept = 0;
    for (int y = static_cast<int>(top) - bite.height - 2; y <= static_cast<int>(top) + 2; ++y) {
        for (int x = static_cast<int>(left) - 2; x <= static_cast<int>(left) + bite.width + 2; ++x) {
            const int u = static_cast<int>(std::floor(static_cast<float>(x) + 0.5f - left));
            const int v = static_cast<int>(std::floor(top - (static_cast<float>(y) + 0.5f)));
            if (biteAlpha(u, v, 255)) {
                EXPECT_LE(alphaAt(after, x, y), 1) << x << "," << y;
                erased += alphaAt(before, x, y) > 0 ? 1 : 0;
            } else if (biteAlpha(u, v, 0)) {
                EXPECT_NEAR(alphaAt(after, x, y), alphaAt(before, x, y), 1) << x << "," << y;
                kept += alphaAt(before, x, y) > 0 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(erased, 2000);  // the bite took food away
    EXPECT_GT(kept, 500);     // and left the food around it
    // Far from the bite nothing changed.
    EXPECT_EQ(alphaAt(after, 272, 408), alphaAt(before, 272, 408));
}

TEST_F(TablePixels, ReplayRedrawsTheWholeMeal) {
    startWithGl(2);
    if (!runner->rendering()) GTEST_SKIP() << "no headless GL on this machine";
    untilEating();
    const std::vector<uint8_t> served = canvas();
    for (Vec2 d : {Vec2(0, 0), Vec2(30, 20), Vec2(-170, 110), Vec2(-20, -40)}) tapAt(onMeal() + d);
    const std::vector<uint8_t> bitten = canvas();
    ASSERT_NE(bitten, served);
    EXPECT_EQ(alphaAt(bitten, static_cast<int>(onMeal().x), static_cast<int>(onMeal().y)), 0);

    drinkUp();
    seconds(1.0);
    tapOn(view->replayButton);
    seconds(0.6);
    ASSERT_FLOAT_EQ(percent(), 100.0f);
    const std::vector<uint8_t> again = canvas();
    ASSERT_EQ(again.size(), served.size());
    size_t differing = 0;
    for (size_t i = 0; i < again.size(); ++i) differing += std::abs(again[i] - served[i]) > 1 ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(view->meal->getOpacity(), 0);  // the meal is only seen in the canvas
}

}  // namespace
}  // namespace serving_test
