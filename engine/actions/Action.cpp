#include "engine/actions/Action.h"

#include <algorithm>
#include <cmath>

namespace eng {

bool timeReached(double elapsed, double due) {
    // Durations often come from floats (0.1f is a little above 0.1): allow a millionth of the
    // duration plus a microsecond, far below a frame, so such a duration ends on its frame.
    const double tolerance = 1e-6 + std::abs(due) * 1e-6;
    return elapsed >= due - tolerance;
}

void Action::startWithTarget(Node* target) { target_ = target; }

void Action::stop() { target_ = nullptr; }

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
    started_ = true;
    leftover_ = 0.0;
}

void FiniteTimeAction::stepTo(double elapsed) {
    if (done_ || !target_) return;
    if (duration_ <= 0.0 || timeReached(elapsed, duration_)) {
        done_ = true;
        leftover_ = elapsed - std::max(duration_, 0.0);
        update(1.0f);
        return;
    }
    const double p = elapsed <= 0.0 ? 0.0 : elapsed / duration_;
    update(static_cast<float>(std::min(p, 1.0)));
}

}  // namespace eng
