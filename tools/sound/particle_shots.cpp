// Renders each particle effect of the game headless with GL, the way the game places it, at a few
// moments after it starts, and writes one PNG per moment: <effect>_<milliseconds>.png.
// Usage: particle_shots ASSET_DIR OUT_DIR
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Assets.h"
#include "engine/base/Ref.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"

namespace {

// Opens one headless GL context and renderer, then builds a fresh layer for each entry of the shot
// list: background, pan if wanted, effect on top. The effect is stepped by hand, a sixtieth of a
// second at a time, to each moment in turn, where the layer is drawn, read back and saved. No
// clock is involved, so simulated time advances only through the update calls. The first image
// that cannot be written ends the run.
constexpr float kW = 768, kH = 1024;
constexpr float kFrame = 1.0f / 60.0f;

struct Shot {
    const char* plist;
    // In the layer's coordinates, before its squeeze: about the centre at 512, a y of 399 is drawn
    // at 512 + (399 - 512) * 0.8 = 421.6.
    eng::Vec2 position;
    std::function<void(eng::ParticleSystem&)> setUp;  // what the game does after creating it
    // Chooses the background image and whether a pan is drawn beneath the effect.
    bool overPan;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ASSET_DIR OUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string assets = argv[1], out = argv[2];
    std::filesystem::create_directories(out);
    std::string error;
    auto context = eng::createHeadlessGLContext(static_cast<int>(kW), static_cast<int>(kH), error);
    if (!context) {
        std::fprintf(stderr, "no headless GL: %s\n", error.c_str());
        return 1;
    }
    // Declared after the context, so it is destroyed before it.
    auto renderer = eng::createGLRenderer();
    eng::setCurrentRenderer(renderer.get());
    eng::setAssetSearchPath({assets});

    const std::vector<Shot> shots = {
        {"ActionComplete.plist", {384, 399}, [](eng::ParticleSystem& p) { p.setDuration(2.0f); }, true},
        {"ToolComplete.plist", {kW / 2, kH / 2}, [](eng::ParticleSystem& p) { p.setDuration(-1.0f); }, true},
        {"FryPan_Smoke.plist",
         {369, 263},
         [](eng::ParticleSystem& p) {
             p.setScale(0.5f);
             p.setTotalParticles(100);
         },
         true},
        {"FryPanBubble.plist",
         {377, 370},
         [](eng::ParticleSystem& p) {
             p.setPosVar({150, 60});
             p.setTotalParticles(5);
         },
         true},
        {"FryPanBubbleBlast.plist",
         {377, 370},
         [](eng::ParticleSystem& p) {
             p.setPosVar({150, 60});
             p.setTotalParticles(5);
         },
         true},
        {"EatingParticle.plist",
         {384, 560},
         [](eng::ParticleSystem& p) {
             p.setStartSize(30);
             p.setEndSize(10);
         },
         false},
    };
    const std::vector<float> moments = {0.25f, 0.75f, 1.5f, 3.0f};

    for (const Shot& shot : shots) {
        // The screen layer as the game has it: design size, squeezed to 0.8 vertically about its centre.
        eng::RefPtr<eng::Layer> layer(eng::Layer::create());
        layer->setContentSize({kW, kH});
        layer->setScaleY(0.8f);
        // The art is optional: a missing image is replaced by plain colour, so the effects can be
        // rendered without it.
        auto has = [&](const char* image) { return std::filesystem::exists(std::filesystem::path(assets) / image); };
        const char* backImage = shot.overPan ? "CommonBG.png" : "CommonBGEating.png";
        if (has(backImage)) {
            auto* back = eng::Sprite::create(backImage);
            back->setPosition(kW / 2, kH / 2);
            layer->addChild(back, -10);
        } else {
            // Taller than the screen to make up for the squeeze: it spans -128 to 1152, 640 either
            // side of the centre at 512, and 640 * 0.8 = 512 fills the frame exactly.
            auto* back = eng::ColorLayer::create({236, 222, 196, 255}, {kW, kH + 256});
            back->setPosition(0, -128);
            layer->addChild(back, -10);
        }
        const bool hasPan = has("Tap_1.png");
        if (shot.overPan && hasPan) {
            auto* pan = eng::Sprite::create("Tap_1.png");
            pan->setPosition(kW / 2, 399);
            layer->addChild(pan, 0);
        } else if (shot.overPan) {
            // Without the art, a dark pan with golden oil in it where the game has them.
            auto* pan = eng::ColorLayer::create({70, 66, 64, 255}, {440, 170});
            pan->setPosition(kW / 2 - 220, 399 - 95);
            layer->addChild(pan, 0);
            auto* oil = eng::ColorLayer::create({232, 184, 60, 255}, {380, 130});
            oil->setPosition(377 - 190, 370 - 65);
            // Order 3 puts the oil over the pan at 0 and under the effect at 1000.
            layer->addChild(oil, 3);
        }
        auto* effect = eng::ParticleSystem::create(shot.plist);
        effect->setPosition(shot.position);
        // The overrides go in before resetSystem, so the first step already runs with them.
        shot.setUp(*effect);
        layer->addChild(effect, 1000);
        effect->resetSystem();

        // Carried across the moments, since the same effect runs on from one picture to the next;
        // the moments must therefore be in ascending order.
        float t = 0;
        for (float moment : moments) {
            // Half a frame of slack stops at the nearest whole frame despite rounding in the sum:
            // for 0.25 the loop takes 15 steps, even if they add up to slightly less.
            while (t + kFrame / 2 < moment) {
                effect->update(kFrame);
                t += kFrame;
            }
            renderer->beginFrame({kW, kH}, {0, 0, 0, 1});
            layer->visit(*renderer, eng::AffineTransform::identity());
            renderer->endFrame();
            int w = 0, h = 0;
            const std::vector<uint8_t> px = renderer->readFrame(w, h);
            std::string name(shot.plist);
            // Drops the six characters of ".plist", which each name in the list must end with:
            // ActionComplete.plist at 0.25 becomes ActionComplete_250.png.
            name = name.substr(0, name.size() - 6);
            const std::string file = out + "/" + name + "_" + std::to_string(static_cast<int>(moment * 1000)) + ".png";
            if (px.empty() || !eng::writePng(file, w, h, px.data())) {
                std::fprintf(stderr, "could not write %s\n", file.c_str());
                return 1;
            }
            std::printf("%s: %d particles at %.2f s\n", file.c_str(), effect->getParticleCount(), t);
        }
    }
    // The cache is emptied while the renderer is still current, and the current pointer is reset
    // before the renderer it refers to is destroyed on return.
    eng::TextureCache::instance().clear();
    eng::setCurrentRenderer(nullptr);
    return 0;
}
