// Frame animations live apart from the other actions: they need the sprite, which the render side
// builds, and programs that never animate need not link it.
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace eng {

Animation* Animation::create(const std::vector<std::string>& frameFiles, float delayPerFrame, unsigned loops) {
    auto* a = new Animation();
    a->frames_ = frameFiles;
    a->delay_ = delayPerFrame < 0.0f ? 0.0f : delayPerFrame;
    if (loops == 0) log("Animation: loop count 0 taken as 1");
    a->loops_ = loops == 0 ? 1 : loops;
    a->autorelease();
    return a;
}

Animate::Animate(Animation* a) : FiniteTimeAction(a->duration()), animation_(a) {}

Animate* Animate::create(Animation* animation) {
    if (!animation) {
        log("Animate: no animation");
        return nullptr;
    }
    auto* a = new Animate(animation);
    a->autorelease();
    return a;
}

void Animate::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    elapsed_ = 0.0;
    lastFrame_ = -1;
    auto* sprite = dynamic_cast<Sprite*>(t);
    originalFrame_ = sprite ? sprite->getFileName() : std::string();
    if (!sprite)
        logOnce("Animate:not-a-sprite", "Animate: %s is not a sprite; frames not shown", t->describeClass().c_str());
}

void Animate::stepTo(double elapsed) {
    elapsed_ = elapsed;
    FiniteTimeAction::stepTo(elapsed);
}

void Animate::update(float p) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->frames();
    if (!sprite || frames.empty()) return;
    const long long total = static_cast<long long>(frames.size()) * animation_->loops();
    // Frame k shows from k * delay on; counted from the exact elapsed time, with the same tolerance
    // as action ends, so a frame change lands on the frame it is due in.
    long long k = total - 1;
    if (p < 1.0f) {
        const double delay = animation_->delayPerFrame();
        k = delay <= 0.0 ? total - 1 : static_cast<long long>(std::floor((elapsed_ + 1e-6) / delay * (1.0 + 1e-6)));
        if (k < 0) k = 0;
        if (k > total - 1) k = total - 1;
    }
    if (k == lastFrame_) return;
    lastFrame_ = k;
    sprite->setTexture(frames[static_cast<size_t>(k % static_cast<long long>(frames.size()))]);
}

void Animate::stop() {
    if (animation_->restoreOriginalFrame && !originalFrame_.empty()) {
        if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setTexture(originalFrame_);
    }
    FiniteTimeAction::stop();
}

Animate* Animate::clone() const { return create(animation_.get()); }

}  // namespace eng
