// Steps every running action once per frame. Call-backs may stop, remove, replace or start
// anything mid-step: removals are deferred and additions start stepping in the next frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    // It owns the actions it steps (released with it), so it is neither copied nor moved.
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t runningActionCount(const Node* target) const;
    size_t totalActionCount() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // The frame being built (the scene manager's game clock): actions added from now on count their
    // time from it.
    void setClock(uint64_t frame);
    // Advances all unpaused actions to `frame`. Actions added while it runs are first stepped in the
    // next frame.
    void step(uint64_t frame);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
