/*
 * Builds sprites, plays effects and starts sparkles for the screens, keeping no state of its own.
 * The tap sounds and the sparkle's sound go through playSound().
 */
#include "game/shell/Feedback.h"

#include <cstdio>

#include "engine/audio/AudioEngine.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"

namespace game {

namespace {

constexpr int kParticleZ = 1000;
constexpr float kSparkleSeconds = 2.0f;

}  // namespace

eng::Sprite* createSprite(eng::Node* parent, const std::string& file, eng::Vec2 position, uint32_t z, float scaleX,
                          float scaleY) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    if (parent) parent->addChild(sprite, static_cast<int>(z));
    sprite->setPosition(position);
    sprite->setScaleX(scaleX);
    sprite->setScaleY(scaleY);
    return sprite;
}

// The pattern must hold exactly one int conversion. A result longer than 63 characters is cut
// short rather than overrunning the buffer.
std::string numberedFile(const char* pattern, int k) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, k);
    return name;
}

unsigned playSound(const std::string& file) {
    // The sound switch acts through the effects volume, so this never looks at Music.
    return eng::audio().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void TapItem() { playSound("Tap Button2.mp3"); }

void TapButton() { playSound("Tap Button.mp3"); }

void setParticle(eng::Node* parent, eng::Vec2 position, bool stationComplete) {
    // The sound comes first, so it is heard even when the particle effect cannot be created.
    playSound(stationComplete ? "Sparkle9.mp3" : "Sparkle4.mp3");
    eng::ParticleSystem* effect =
        eng::ParticleSystem::create(stationComplete ? "ToolComplete.plist" : "ActionComplete.plist");
    if (!effect) return;
    if (stationComplete) {
        effect->setDuration(-1.0f);
        // The caller's position is ignored here: a size of 768 x 1024 puts the effect at (384,
        // 512).
        eng::Size win = eng::SceneManager::instance().getWinSize();
        effect->setPosition(eng::Vec2(win.width / 2, win.height / 2));
    } else {
        effect->setDuration(kSparkleSeconds);
        effect->setPosition(position);
    }
    if (parent) parent->addChild(effect, kParticleZ);
}

}  // namespace game
