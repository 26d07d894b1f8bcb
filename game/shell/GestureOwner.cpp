/*
 * Decides which fingers a screen sees from an owner and a list of ids. With 1 and 2 down, start(2)
 * cuts the list to 2 alone, so reaches(1) and lifted(1) are then false.
 */
#include "game/shell/GestureOwner.h"

#include <algorithm>

namespace game {

bool GestureOwner::landed(int id) {
    if (owner_ != kNone) return false;
    if (!reaches(id)) seen_.push_back(id);
    return true;
}

void GestureOwner::start(int id) {
    if (!reaches(id)) return;
    owner_ = id;
    seen_.assign(1, id);
}

bool GestureOwner::reaches(int id) const { return std::find(seen_.begin(), seen_.end(), id) != seen_.end(); }

bool GestureOwner::lifted(int id) {
    if (id == owner_) owner_ = kNone;
    const auto it = std::find(seen_.begin(), seen_.end(), id);
    if (it == seen_.end()) return false;
    seen_.erase(it);
    return true;
}

void GestureOwner::reset() {
    owner_ = kNone;
    seen_.clear();
}

}  // namespace game
