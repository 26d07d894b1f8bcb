/*
 * Reads particle effects from plist files and runs them as nodes. A file becomes a config of
 * checked numbers and the config a system; each update then emits new particles and ages and moves
 * the live ones, and drawing turns them into quads. Particles are kept in the parent's coordinates
 * with the emitter position they started from, so moving the node does not drag them along. A time
 * counter, the particle limit and the active flag govern emission; clearing the flag lets live
 * particles finish. A file that cannot be used still gives a node, one that emits nothing.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <type_traits>
#include <utility>

#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/plist/PlistDict.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;

// One value of the dict. Booleans are kept as the numbers 1 and 0, so isString alone tells which
// of the two other fields counts.
struct PlistValue {
    bool isString = false;
    double number = 0;
    std::string text;
};

// Accepts text only if the whole of it is one finite number, with white space allowed around it: "
// 12 " passes, "12px" and an empty text do not. On failure out may already have been overwritten.
bool parseNumber(const char* text, double& out) {
    while (*text == ' ' || *text == '\n' || *text == '\t' || *text == '\r') ++text;
    if (*text == '\0') return false;
    // strtod sets errno but does not clear it, so an ERANGE left by an earlier call would reject a
    // good number. The isfinite test is needed as well, because strtod reads "inf" and "nan"
    // without an error.
    errno = 0;
    char* end = nullptr;
    out = std::strtod(text, &end);
    if (end == text || errno == ERANGE || !std::isfinite(out)) return false;
    while (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r') ++end;
    return *end == '\0';
}

// Reads the top-level dict of a plist into key -> value. Values other than numbers, strings and
// booleans (data, arrays, nested dicts) are skipped.
bool readDict(const std::string& xml, std::map<std::string, PlistValue>& out, std::string& error) {
    std::vector<PlistEntry> entries;
    PlistError failed;
    // UTF-8 whatever the declaration says, as the browser's reader reads every file: a particle file
    // reads the same in both builds.
    if (!readPlistDict(xml, PlistForm::Lenient, {.utf8 = true}, entries, failed)) {
        switch (failed.kind) {
            case PlistError::Kind::Xml:
                error = "malformed XML at byte " + std::to_string(failed.offset) + ": " + failed.detail;
                break;
            case PlistError::Kind::NotAKey: error = "<" + failed.detail + "> without a <key> before it"; break;
            case PlistError::Kind::NoValue: error = "key \"" + failed.detail + "\" has no value"; break;
            default: error = "no <plist><dict> element"; break;
        }
        return false;
    }
    for (const PlistEntry& entry : entries) {
        const XmlNode& v = entry.value;
        const std::string& type = v.name;
        PlistValue value;
        if (type == "real" || type == "integer") {
            if (!parseNumber(v.innerText().c_str(), value.number)) {
                error = "key \"" + entry.key + "\": \"" + v.innerText() + "\" is not a number";
                return false;
            }
        } else if (type == "string") {
            value.isString = true;
            value.text = v.innerText();
        } else if (type == "true" || type == "false") {
            value.number = type == "true" ? 1 : 0;
        } else {
            // Leaving the key out of the map makes it look absent, so its field keeps the default
            // instead of failing the file.
            continue;
        }
        // If a key occurs twice among the entries, the later value replaces the earlier one.
        out[entry.key] = std::move(value);
    }
    return true;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// Starts from the defaults and overwrites only what the file gives in a usable form. Text that is
// not a number fails the whole file through error, while a number out of range costs only its own
// key. The caps come before the particle limit and emission rate are settled, because the rate may
// be derived from the limit.
ParticleConfig parseParticlePlist(const std::string& xml, const std::string& file) {
    ParticleConfig c;
    std::map<std::string, PlistValue> values;
    if (!readDict(xml, values, c.error)) return c;

    // A number beyond what its field holds would convert with undefined behaviour: such a key
    // keeps its default, with a log line naming the file and the key.
    auto inRange = [&](const char* key, double v, double lo, double hi) {
        if (v >= lo && v <= hi) return true;
        logOnce(("particles:" + file + ":" + key).c_str(),
                "Particle file \"%s\": key \"%s\" is %g, outside %g to %g: using its default", file.c_str(), key, v, lo,
                hi);
        return false;
    };
    // A number written as a string element is passed over, and the field keeps its default.
    auto number = [&](const char* key, float& field) {
        if (auto it = values.find(key); it != values.end() && !it->second.isString) {
            const double v = it->second.number;
            if (inRange(key, v, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max())) {
                field = static_cast<float>(v);
            }
        }
    };
    auto integer = [&](const char* key, int& field) {
        if (auto it = values.find(key); it != values.end() && !it->second.isString) {
            const double v = it->second.number;
            if (inRange(key, v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())) {
                // The fraction is cut off towards zero: 2.9 gives 2. The range test has to come
                // first, since converting a double that does not fit an int is undefined.
                field = static_cast<int>(v);
            }
        }
    };
    // The pointers lead straight into c, so the loop below fills the config in place. A new float
    // key needs only a row here.
    const std::pair<const char*, float*> floats[] = {
        {"duration", &c.duration},
        {"particleLifespan", &c.lifespan},
        {"particleLifespanVariance", &c.lifespanVariance},
        {"angle", &c.angle},
        {"angleVariance", &c.angleVariance},
        {"startParticleSize", &c.startSize},
        {"startParticleSizeVariance", &c.startSizeVariance},
        {"finishParticleSize", &c.finishSize},
        {"finishParticleSizeVariance", &c.finishSizeVariance},
        {"rotationStart", &c.startSpin},
        {"rotationStartVariance", &c.startSpinVariance},
        {"rotationEnd", &c.finishSpin},
        {"rotationEndVariance", &c.finishSpinVariance},
        {"startColorRed", &c.startColor.r},
        {"startColorGreen", &c.startColor.g},
        {"startColorBlue", &c.startColor.b},
        {"startColorAlpha", &c.startColor.a},
        {"startColorVarianceRed", &c.startColorVariance.r},
        {"startColorVarianceGreen", &c.startColorVariance.g},
        {"startColorVarianceBlue", &c.startColorVariance.b},
        {"startColorVarianceAlpha", &c.startColorVariance.a},
        {"finishColorRed", &c.finishColor.r},
        {"finishColorGreen", &c.finishColor.g},
        {"finishColorBlue", &c.finishColor.b},
        {"finishColorAlpha", &c.finishColor.a},
        {"finishColorVarianceRed", &c.finishColorVariance.r},
        {"finishColorVarianceGreen", &c.finishColorVariance.g},
        {"finishColorVarianceBlue", &c.finishColorVariance.b},
        {"finishColorVarianceAlpha", &c.finishColorVariance.a},
        {"sourcePositionx", &c.sourcePosition.x},
        {"sourcePositiony", &c.sourcePosition.y},
        {"sourcePositionVariancex", &c.sourcePositionVariance.x},
        {"sourcePositionVariancey", &c.sourcePositionVariance.y},
        {"gravityx", &c.gravity.x},
        {"gravityy", &c.gravity.y},
        {"speed", &c.speed},
        {"speedVariance", &c.speedVariance},
        {"radialAcceleration", &c.radialAcceleration},
        {"radialAccelVariance", &c.radialAccelVariance},
        {"tangentialAcceleration", &c.tangentialAcceleration},
        {"tangentialAccelVariance", &c.tangentialAccelVariance},
        {"maxRadius", &c.maxRadius},
        {"maxRadiusVariance", &c.maxRadiusVariance},
        {"minRadius", &c.minRadius},
        {"minRadiusVariance", &c.minRadiusVariance},
        {"rotatePerSecond", &c.rotatePerSecond},
        {"rotatePerSecondVariance", &c.rotatePerSecondVariance},
    };
    for (const auto& [key, field] : floats) number(key, *field);

    // The values of -1 stand for "not given": the blend factors then keep the config's defaults
    // and the rate is worked out from the lifespan. A negative number in the file has the same
    // effect.
    int maxParticles = 0, blendSrc = -1, blendDst = -1;
    float emitterType = 0, rate = -1;
    integer("maxParticles", maxParticles);
    number("emitterType", emitterType);
    integer("blendFuncSource", blendSrc);
    integer("blendFuncDestination", blendDst);
    number("emissionRate", rate);
    // Beyond what any effect of the game asks by two orders of magnitude, and a file past it would
    // stall a level for a minute and take a gigabyte: the field is held at its cap, with a log line.
    auto capped = [&](const char* key, auto& field, double cap) {
        // Only the upper side is held; negative values pass through and are dealt with where they
        // are used.
        if (!(static_cast<double>(field) > cap)) return;
        logOnce(("particles:" + file + ":" + key).c_str(),
                "Particle file \"%s\": key \"%s\" is %g, more than the %g a particle file may ask: using %g",
                file.c_str(), key, static_cast<double>(field), cap, cap);
        field = static_cast<std::remove_reference_t<decltype(field)>>(cap);
    };
    capped("maxParticles", maxParticles, ParticleConfig::kMaxParticles);
    capped("emissionRate", rate, ParticleConfig::kMaxEmissionRate);
    for (const auto& [key, field] : {std::pair<const char*, float*>{"startParticleSize", &c.startSize},
                                     {"startParticleSizeVariance", &c.startSizeVariance},
                                     {"finishParticleSize", &c.finishSize},
                                     {"finishParticleSizeVariance", &c.finishSizeVariance}})
        capped(key, *field, ParticleConfig::kMaxSize);
    c.maxParticles = std::max(maxParticles, 0);
    // Only exactly 1 selects the radius mode; a missing key or any other number means gravity.
    c.mode = emitterType == 1 ? ParticleConfig::Mode::Radius : ParticleConfig::Mode::Gravity;
    if (blendSrc >= 0 && isKnownGLBlendFactor(blendSrc)) c.blend.src = blendFactorFromGL(blendSrc);
    if (blendDst >= 0 && isKnownGLBlendFactor(blendDst)) c.blend.dst = blendFactorFromGL(blendDst);
    if (rate >= 0) {
        c.emissionRate = rate;
    } else {
        // This rate just keeps the system full when particles live their mean lifespan: 100
        // particles living 2 s give 50 a second. A lifespan of 0 or less gives rate 0, and update
        // then emits nothing.
        c.emissionRate = c.lifespan > 0 ? static_cast<float>(c.maxParticles) / c.lifespan : 0.0f;
        c.emissionRate = std::min(c.emissionRate, ParticleConfig::kMaxEmissionRate);  // a lifespan near 0
    }
    if (auto it = values.find("textureFileName"); it != values.end() && it->second.isString) {
        c.textureFileName = it->second.text;
    }
    // Set last, so a return on a reading error never gets here.
    c.valid = true;
    return c;
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    std::vector<unsigned char> bytes;
    ParticleConfig config;
    std::string why;
    // A file that cannot be read and one that cannot be parsed both end as a config with an error
    // text, so one log line below serves both and the caller gets a node either way.
    if (readAsset(plistFile, bytes, why) != AssetRead::Read) {
        config.error = why;
    } else {
        config = parseParticlePlist(std::string(bytes.begin(), bytes.end()), plistFile);
    }
    if (!config.valid) {
        logOnce(("particles:" + plistFile).c_str(), "Particle file \"%s\" is not usable (%s): no particles",
                plistFile.c_str(), config.error.c_str());
    }
    return createWithConfig(config);
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
    auto* p = new ParticleSystem();
    p->config_ = config;
    if (!config.valid) {
        // An unusable file is an empty system that never emits.
        p->config_.maxParticles = 0;
        // With the rate at 0 a later setTotalParticles cannot start the system, and resetSystem
        // takes its active flag from the config's valid, which is false here.
        p->config_.emissionRate = 0;
        p->active_ = false;
    }
    p->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The editors export the emitter's place as sourcePosition; it is where the node starts.
    p->setPosition(config.sourcePosition);
    p->blend_ = config.blend;
    // Colours are multiplied by alpha before blending, so a source factor of alpha would apply it twice.
    if (p->blend_.src == BlendFactor::SrcAlpha) p->blend_.src = BlendFactor::One;
    // Without a texture the particles are drawn as plain coloured quads.
    if (!p->config_.textureFileName.empty()) p->texture_ = TextureCache::instance().get(p->config_.textureFileName);
    p->autorelease();
    return p;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Ends emission only: update goes on moving the live particles until their time runs out. Also
// called by update itself once the duration is over.
void ParticleSystem::stopSystem() {
    active_ = false;
    emitCounter_ = 0;
}

// Starts the effect over at once: live particles vanish, and the duration is counted from 0 again.
// An unusable config stays inactive.
void ParticleSystem::resetSystem() {
    active_ = config_.valid;
    elapsed_ = 0;
    emitCounter_ = 0;
    emitted_ = 0;
    particles_.clear();
}

// Changes the limit but not the emission rate, which is not derived again from the new number.
// Particles over the limit are dropped from the end of the list; these need not be the youngest,
// as update fills gaps from the end.
void ParticleSystem::setTotalParticles(int n) {
    config_.maxParticles = std::max(0, n);
    if (particles_.size() > static_cast<size_t>(config_.maxParticles)) particles_.resize(config_.maxParticles);
}

// Adds one particle without looking at the limit, which the caller has to check first. Each
// property is its mean plus its variance times a random signed factor, and each change over time
// is stored as a rate per second, so update only has to multiply by dt.
void ParticleSystem::emitOne() {
    Random& rnd = effectsRandom();
    const ParticleConfig& c = config_;
    Particle p;
    p.startPos = getPosition();
    // Drawn into locals first because the order in which constructor arguments in round brackets
    // are evaluated is not fixed; the braced colours below are evaluated left to right. The same
    // seed thus gives the same particle.
    const float px = rnd.nextSigned();
    const float py = rnd.nextSigned();
    p.pos = p.startPos + Vec2(c.sourcePositionVariance.x * px, c.sourcePositionVariance.y * py);

    p.timeToLive = std::max(0.0f, c.lifespan + c.lifespanVariance * rnd.nextSigned());
    // Keeps the divisions below from dividing by 0. A particle whose timeToLive is 0 is removed
    // later in the same update, before it can be drawn.
    const float life = std::max(p.timeToLive, 1e-6f);

    const Color4F start{clamp01(c.startColor.r + c.startColorVariance.r * rnd.nextSigned()),
                        clamp01(c.startColor.g + c.startColorVariance.g * rnd.nextSigned()),
                        clamp01(c.startColor.b + c.startColorVariance.b * rnd.nextSigned()),
                        clamp01(c.startColor.a + c.startColorVariance.a * rnd.nextSigned())};
    const Color4F end{clamp01(c.finishColor.r + c.finishColorVariance.r * rnd.nextSigned()),
                      clamp01(c.finishColor.g + c.finishColorVariance.g * rnd.nextSigned()),
                      clamp01(c.finishColor.b + c.finishColorVariance.b * rnd.nextSigned()),
                      clamp01(c.finishColor.a + c.finishColorVariance.a * rnd.nextSigned())};
    p.color = start;
    // Red going from 1 to 0 over 2 s gives -0.5 a second.
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};

    p.size = std::max(0.0f, c.startSize + c.startSizeVariance * rnd.nextSigned());
    // Drawn even when the branch below does not use it, so the later random numbers do not depend
    // on the finish size.
    const float endSizeRnd = rnd.nextSigned();
    // A negative finish size is not a target: deltaSize is then left as it was.
    if (c.finishSize >= 0) {
        const float endSize = std::max(0.0f, c.finishSize + c.finishSizeVariance * endSizeRnd);
        p.deltaSize = (endSize - p.size) / life;
    }

    p.rotation = c.startSpin + c.startSpinVariance * rnd.nextSigned();
    const float endSpin = c.finishSpin + c.finishSpinVariance * rnd.nextSigned();
    p.deltaRotation = (endSpin - p.rotation) / life;

    const float angle = (c.angle + c.angleVariance * rnd.nextSigned()) * kDegToRad;
    if (c.mode == ParticleConfig::Mode::Gravity) {
        const float speed = c.speed + c.speedVariance * rnd.nextSigned();
        // dir is a velocity in units per second, not a unit vector.
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = c.radialAcceleration + c.radialAccelVariance * rnd.nextSigned();
        p.tangentialAccel = c.tangentialAcceleration + c.tangentialAccelVariance * rnd.nextSigned();
    } else {
        // The particle travels from the maximum radius to the minimum: 100 to 20 over 2 s gives a
        // deltaRadius of -40 a second.
        p.radius = c.maxRadius + c.maxRadiusVariance * rnd.nextSigned();
        const float endRadius = c.minRadius + c.minRadiusVariance * rnd.nextSigned();
        p.deltaRadius = (endRadius - p.radius) / life;
        p.angle = angle;
        // Despite its name the field holds radians per second from here on, to match angle, which
        // is in radians too.
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVariance * rnd.nextSigned()) * kDegToRad;
        // Replaces the position set at the top, so the source position variance has no effect in
        // radius mode.
        p.pos = p.startPos + Vec2(std::cos(angle), std::sin(angle)) * p.radius;
    }
    particles_.push_back(p);
    ++emitted_;
}

// Emits first and ages afterwards, so a particle born in this call already loses dt of its life
// and takes a step of dt.
void ParticleSystem::update(float dt) {
    if (active_ && config_.emissionRate > 0) {
        const double interval = 1.0 / config_.emissionRate;
        const auto max = static_cast<size_t>(config_.maxParticles);
        // While the system is full the counter stands still. Otherwise the time spent waiting
        // would add up and come out as a burst as soon as places become free.
        if (particles_.size() < max) emitCounter_ += dt;
        // A little slack so a rate that divides the frame clock evenly does not lose a particle to
        // rounding.
        while (particles_.size() < max && emitCounter_ + 1e-6 >= interval) {
            // At 30 particles a second and steps of 1/60 s, every second step emits one. What is
            // left in the counter carries over, so rates that do not fit the step are right on
            // average.
            emitOne();
            emitCounter_ -= interval;
        }
        elapsed_ += dt;
        // A negative duration never ends by itself. The test follows the emission, so the last
        // step still emits; 0.5 s at 1/60 s a step stops in the 30th.
        if (config_.duration >= 0 && elapsed_ >= config_.duration - 1e-6) stopSystem();
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which avoids shifting the list but does not keep
            // its order. The index stays where it is, because the particle moved in has not been
            // stepped yet.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (config_.mode == ParticleConfig::Mode::Gravity) {
            const Vec2 offset = p.pos - p.startPos;
            const float len = offset.length();
            // A particle still on its starting point has no direction outwards; the zero vector
            // leaves gravity alone to act on it and avoids dividing by 0.
            const Vec2 radial = len > 0 ? offset / len : Vec2();
            // The outward direction turned by 90 degrees counterclockwise: (1, 0) becomes (0, 1).
            const Vec2 tangential(-radial.y, radial.x);
            const Vec2 accel = config_.gravity + radial * p.radialAccel + tangential * p.tangentialAccel;
            // The velocity changes before the position, so the new velocity already applies to
            // this step. Swapping the two lines would alter every path.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = p.startPos + Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
        }
        // Colours may run slightly past 0 or 1 here; draw clamps them when it makes bytes.
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform) const {
    if (particles_.empty()) return;
    // Particles live in the parent's coordinates.
    const AffineTransform toTarget = transform * nodeToParentTransform().inverse();
    const uint8_t nodeOpacity = getOpacity();
    for (const Particle& p : particles_) {
        const float half = p.size * 0.5f;
        if (half <= 0) continue;
        // The sign turns clockwise degrees into the counterclockwise angle that cos and sin expect
        // with y upwards: at 90 degrees ax points straight down.
        const float rad = -p.rotation * kDegToRad;  // clockwise degrees
        const float cs = std::cos(rad) * half, sn = std::sin(rad) * half;
        // Half edges of the turned square; adding and subtracting them from the centre gives the
        // corners, lower left first and then counterclockwise.
        const Vec2 ax(cs, sn), ay(-sn, cs);
        Quad q;
        q.corners[0] = toTarget.apply(p.pos - ax - ay);
        q.corners[1] = toTarget.apply(p.pos + ax - ay);
        q.corners[2] = toTarget.apply(p.pos + ax + ay);
        q.corners[3] = toTarget.apply(p.pos - ax + ay);
        auto byte = [](float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); };
        // The node's opacity scales alpha only, in whole numbers: alpha 200 at opacity 128 gives
        // 25600 / 255 = 100.
        q.color = Color4B{byte(p.color.r), byte(p.color.g), byte(p.color.b),
                          static_cast<uint8_t>(byte(p.color.a) * nodeOpacity / 255)};
        if (texture_) {
            renderer.drawQuad(texture_.get(), q, blend_);
        } else {
            renderer.drawColor(q, blend_);
        }
    }
}

}  // namespace eng
