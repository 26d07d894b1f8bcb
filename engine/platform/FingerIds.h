// Touch ids for the fingers a window system reports with ids of its own: each finger down gets the
// smallest id from 1 up that no other finger holds (0 is the mouse), kept until it is lifted.
#pragma once

#include <cstdint>
#include <map>

namespace eng {

class FingerIds {
public:
    // The touch id of a finger, given one at its first sight.
    int idFor(int64_t finger) {
        if (auto it = ids_.find(finger); it != ids_.end()) return it->second;
        int id = 1;
        while (inUse(id)) ++id;
        ids_[finger] = id;
        return id;
    }
    bool knows(int64_t finger) const { return ids_.count(finger) > 0; }
    void lift(int64_t finger) { ids_.erase(finger); }

private:
    bool inUse(int id) const {
        for (const auto& [finger, used] : ids_)
            if (used == id) return true;
        return false;
    }
    std::map<int64_t, int> ids_;
};

}  // namespace eng
