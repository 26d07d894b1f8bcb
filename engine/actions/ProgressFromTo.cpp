// Kept apart from the other actions: it needs the progress bar, which the render side builds.
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/ProgressBar.h"

namespace eng {

ProgressFromTo* ProgressFromTo::create(double seconds, float fromPercent, float toPercent) {
    auto* a = new ProgressFromTo(seconds, fromPercent, toPercent);
    a->autorelease();
    return a;
}

void ProgressFromTo::update(float p) {
    auto* bar = dynamic_cast<ProgressBar*>(target_);
    if (!bar) {
        logOnce("ProgressFromTo:not-a-bar", "ProgressFromTo: %s is not a progress bar",
                target_->describeClass().c_str());
        return;
    }
    bar->setPercentage(p >= 1.0f ? to_ : from_ + (to_ - from_) * p);
}

ProgressFromTo* ProgressFromTo::clone() const { return create(duration_, from_, to_); }

}  // namespace eng
