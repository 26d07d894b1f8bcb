// Particle system from a plist file with the usual particle-editor keys (gravity and radius modes).
// A missing key takes the editor's default; a malformed file is logged once and gives an empty system.
// Particles draw from effectsRandom(), never from the game's stream.
//
// The emitter sits at the node's position; particles are born there and then move freely in the
// parent's coordinates (moving the emitter leaves the living particles where they are; moving the
// parent carries them along). The plist's sourcePosition is the node's starting position.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/render/BlendFunc.h"
#include "engine/scene/Node.h"

namespace eng {

class Texture;

struct ParticleConfig {
    enum class Mode { Gravity = 0, Radius = 1 };
    Mode mode = Mode::Gravity;
    // The most a file may ask (more is held here, with a log line).
    static constexpr int kMaxParticles = 10000;
    static constexpr float kMaxEmissionRate = 10000.0f;  // particles per second
    static constexpr float kMaxSize = 4096.0f;           // points, start and finish sizes and variances

    int maxParticles = 0;
    float duration = -1.0f;     // seconds; -1 emits without end
    float emissionRate = 0.0f;  // particles per second; default maxParticles / lifespan
    float lifespan = 0.0f, lifespanVariance = 0.0f;
    float angle = 0.0f, angleVariance = 0.0f;  // degrees, counter-clockwise from +x as the editors use
    float startSize = 0.0f, startSizeVariance = 0.0f;
    float finishSize = -1.0f, finishSizeVariance = 0.0f;  // -1: same as start
    float startSpin = 0.0f, startSpinVariance = 0.0f, finishSpin = 0.0f, finishSpinVariance = 0.0f;
    Color4F startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Color4F finishColor{1, 1, 1, 0}, finishColorVariance{0, 0, 0, 0};
    Vec2 sourcePosition, sourcePositionVariance;
    // Gravity mode
    Vec2 gravity;
    float speed = 0.0f, speedVariance = 0.0f;
    float radialAcceleration = 0.0f, radialAccelVariance = 0.0f;
    float tangentialAcceleration = 0.0f, tangentialAccelVariance = 0.0f;
    // Radius mode
    float maxRadius = 0.0f, maxRadiusVariance = 0.0f, minRadius = 0.0f, minRadiusVariance = 0.0f;
    float rotatePerSecond = 0.0f, rotatePerSecondVariance = 0.0f;
    BlendFunc blend = BlendFunc::premultiplied();  // as the file gives it
    std::string textureFileName;                   // none: particles are plain coloured squares
    bool valid = false;
    std::string error;  // why parsing failed
};

// Parses plist XML text. On failure `valid` is false and `error` says why. A number outside what its
// field holds keeps that key's default and is logged once with `file` (the name the text came from)
// and the key.
ParticleConfig parseParticlePlist(const std::string& xml, const std::string& file = "particles");

class ParticleSystem : public Node {
public:
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const ParticleConfig& config);

    void stopSystem();
    void resetSystem();
    bool isActive() const { return active_; }
    int getTotalParticles() const { return config_.maxParticles; }
    void setTotalParticles(int n);
    int getParticleCount() const { return static_cast<int>(particles_.size()); }
    // Particles emitted since the start or the last reset.
    int getEmittedCount() const { return emitted_; }
    // Where living particle i is, in the parent's coordinates (tests).
    Vec2 particlePosition(int i) const { return particles_.at(static_cast<size_t>(i)).pos; }
    void setDuration(float seconds) { config_.duration = seconds; }
    float getDuration() const { return config_.duration; }
    void setPosVar(Vec2 v) { config_.sourcePositionVariance = v; }
    Vec2 getPosVar() const { return config_.sourcePositionVariance; }
    void setStartSize(float s) { config_.startSize = s; }
    void setEndSize(float s) { config_.finishSize = s; }
    void setEmissionRate(float r) { config_.emissionRate = r; }
    const ParticleConfig& config() const { return config_; }
    // The blend used for drawing: the file's, with a source factor of alpha read as one, since
    // textures and colours are premultiplied.
    BlendFunc getBlendFunc() const { return blend_; }

    std::string describeClass() const override { return "ParticleSystem"; }
    void update(float dt) override;
    void onEnter() override;
    void draw(Renderer& renderer, const AffineTransform& transform) const override;

protected:
    ParticleSystem() = default;

private:
    struct Particle {
        Vec2 pos, startPos, dir;
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0, rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
    };
    void emitOne();

    ParticleConfig config_;
    RefPtr<Texture> texture_;
    std::vector<Particle> particles_;
    BlendFunc blend_;
    double emitCounter_ = 0;
    double elapsed_ = 0;
    int emitted_ = 0;
    bool active_ = true;
};

}  // namespace eng
