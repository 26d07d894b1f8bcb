// Particle definitions (plist files) as the game reads them: parsed, made into a system, run for a
// few frames and drawn with the null renderer, so that a value that parses but makes no sense (huge,
// tiny, negative) is caught where it is used as well as where it is read.
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/base/AffineTransform.h"
#include "engine/base/Ref.h"
#include "engine/render/RenderBackends.h"
#include "engine/scene/ParticleSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto renderer = eng::createNullRenderer();
    eng::ParticleConfig config =
        eng::parseParticlePlist(std::string(reinterpret_cast<const char*>(data), size), "fuzz.plist");
    if (!config.valid && config.error.empty()) __builtin_trap();
    // Textures are the image reader's target; a million particles a frame only makes runs slow.
    config.textureFileName.clear();
    config.maxParticles = std::min(config.maxParticles, 500);
    eng::RefPtr<eng::ParticleSystem> system(eng::ParticleSystem::createWithConfig(config));
    eng::drainAutoreleasePool();
    for (int frame = 0; frame < 8; ++frame) system->update(1.0f / 60.0f);
    system->update(2.5f);
    renderer->beginFrame(eng::Size(768, 1280), eng::Color4F{0, 0, 0, 1});
    system->draw(*renderer, eng::AffineTransform());
    renderer->flush();
    return 0;
}
