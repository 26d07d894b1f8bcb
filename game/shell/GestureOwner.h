// Which finger a screen's gesture belongs to. Children rest a palm or a second finger on the screen
// while they play; the finger that starts a gesture (carrying an item, rubbing, pulling the lever,
// pouring, drinking, a tap on an item or a list) owns it, and only that finger's moves, lift and
// cancel reach the screen until it lifts.
//
// A finger that lands while a gesture is held is a bystander: the screen never sees it. Fingers
// already down (a palm that landed first, on nothing usable) become bystanders when another finger
// starts a gesture, and stay so until they lift. With no gesture held every finger reaches the
// screen, so one finger alone plays exactly as if this did not exist.
#pragma once

#include <vector>

namespace game {

class GestureOwner {
public:
    static constexpr int kNone = -1;

    // Finger `id` lands. True: no gesture is held and the screen handles the touch (and may start
    // a gesture for it with start()). False: another finger holds a gesture; this one is a bystander.
    bool landed(int id);
    // Finger `id`, which reaches the screen, starts a gesture: every other finger down becomes a
    // bystander. Ignored for a finger that does not reach the screen.
    void start(int id);
    // Whether a move of finger `id` reaches the screen.
    bool reaches(int id) const;
    // Finger `id` lifts or is cancelled (or the screen declined its touch): whether the screen sees
    // it. The owner's lift ends the gesture.
    bool lifted(int id);
    // The finger that holds the gesture, or kNone.
    int owner() const { return owner_; }
    // Forgets every finger (the screen left the scene).
    void reset();

private:
    int owner_ = kNone;
    std::vector<int> seen_;  // fingers down that reach the screen, in order of landing
};

}  // namespace game
