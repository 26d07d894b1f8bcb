/*
 * Runs queued steps in order, going on within one frame until a wait or an unmet condition holds
 * it up.
 */
#include "bot/Plan.h"

#include <utility>

namespace bot {

void Plan::act(Action a) { steps_.push_back({Step::Kind::Act, std::move(a), {}, 0, {}}); }

void Plan::wait(int frames) {
    if (frames > 0) steps_.push_back({Step::Kind::Wait, {}, {}, frames, {}});
}

void Plan::waitUntil(const std::string& what, Check done, int limitFrames) {
    steps_.push_back({Step::Kind::Until, {}, std::move(done), limitFrames, what});
}

// An empty plan is a success, so callers tell finished from waiting by empty().
bool Plan::runFrame() {
    while (!steps_.empty()) {
        Step& s = steps_.front();
        switch (s.kind) {
            case Step::Kind::Act: {
                Action a = std::move(s.action);
                steps_.pop_front();  // before acting: the action may add steps of its own
                a();
                break;
            }
            case Step::Kind::Wait:
                // wait(2) returns in this frame and the next, and the third goes on to the
                // following step.
                if (s.frames-- > 0) return true;
                steps_.pop_front();
                break;
            case Step::Kind::Until:
                if (s.check()) {
                    steps_.pop_front();
                    break;
                }
                // A limit of 3 allows four tests, failing on the fourth. The message is built
                // before clear() destroys the step `s` refers to.
                if (s.frames-- <= 0) {
                    failure_ = "waited in vain for " + s.what;
                    steps_.clear();
                    return false;
                }
                return true;
        }
    }
    return true;
}

}  // namespace bot
