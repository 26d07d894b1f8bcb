#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace eng {

struct ActionManager::Impl {
    // Every managed action in order of addition (null where one was removed), each retained.
    std::vector<Action*> order;
    // The managed actions of each node, in order of addition (lookups only; never iterated for
    // stepping, so its hashing order cannot change results).
    std::unordered_map<const Node*, std::vector<Action*>> byTarget;
    // Removed while stepping: released once the step is over.
    std::vector<Action*> graveyard;
    size_t holes = 0;
    uint64_t now = 0;
    bool stepping = false;

    void remove(Action* a) {
        if (!a->managed_) return;
        a->managed_ = false;
        order[a->slot_] = nullptr;
        ++holes;
        auto it = byTarget.find(a->managedTarget_);
        if (it != byTarget.end()) {
            auto& list = it->second;
            list.erase(std::find(list.begin(), list.end(), a));
            if (list.empty()) byTarget.erase(it);
        }
        a->stop();
        if (stepping) {
            graveyard.push_back(a);
        } else {
            a->release();
            if (holes > 64 && holes * 2 > order.size()) compact();
        }
    }

    void compact() {
        size_t w = 0;
        for (Action* a : order) {
            if (!a) continue;
            a->slot_ = w;
            order[w++] = a;
        }
        order.resize(w);
        holes = 0;
    }

    void pause(Action* a) {
        if (a->paused_) return;
        a->paused_ = true;
        a->pausedFrames_ = static_cast<int64_t>(now) - a->clockStart_;
    }

    void resume(Action* a) {
        if (!a->paused_) return;
        a->paused_ = false;
        a->clockStart_ = static_cast<int64_t>(now) - a->pausedFrames_;
        a->firstStep_ = stepping ? now + 1 : now;
    }
};

ActionManager::ActionManager() : impl_(std::make_unique<Impl>()) {}

ActionManager::~ActionManager() {
    // The actions die with the manager; their nodes may outlive it (tests resetting the engine).
    for (Action* a : impl_->order) {
        if (!a) continue;
        a->managed_ = false;
        a->release();
    }
    for (Action* a : impl_->graveyard) a->release();
}

void ActionManager::setClock(uint64_t frame) { impl_->now = frame; }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    if (action->managed_) {
        logMisuse("ActionManager: an action already running was started again; ignored");
        return;
    }
    Impl& m = *impl_;
    action->retain();
    action->managed_ = true;
    action->slot_ = m.order.size();
    action->managedTarget_ = target;
    action->clockStart_ = static_cast<int64_t>(m.now);
    action->firstStep_ = m.stepping ? m.now + 1 : m.now;
    action->pausedFrames_ = 0;
    action->paused_ = paused;
    m.order.push_back(action);
    m.byTarget[target].push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (action) impl_->remove(action);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = impl_->byTarget.find(target);
    if (it == impl_->byTarget.end()) return;
    const std::vector<Action*> list = it->second;
    for (Action* a : list) impl_->remove(a);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Action* a = getActionByTag(tag, target)) impl_->remove(a);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = impl_->byTarget.find(target);
    if (it == impl_->byTarget.end()) return nullptr;
    for (Action* a : it->second) {
        if (a->getTag() == tag) return a;
    }
    return nullptr;
}

size_t ActionManager::runningActionCount(const Node* target) const {
    auto it = impl_->byTarget.find(target);
    return it == impl_->byTarget.end() ? 0 : it->second.size();
}

size_t ActionManager::totalActionCount() const { return impl_->order.size() - impl_->holes; }

void ActionManager::pauseTarget(Node* target) {
    auto it = impl_->byTarget.find(target);
    if (it == impl_->byTarget.end()) return;
    for (Action* a : it->second) impl_->pause(a);
}

void ActionManager::resumeTarget(Node* target) {
    auto it = impl_->byTarget.find(target);
    if (it == impl_->byTarget.end()) return;
    for (Action* a : it->second) impl_->resume(a);
}

void ActionManager::step(uint64_t frame) {
    Impl& m = *impl_;
    m.now = frame;
    m.stepping = true;
    // Actions added by call-backs land behind `count` and wait for the next frame.
    const size_t count = m.order.size();
    // Actions, their nodes and their parts are scattered over the heap: fetch a few steps ahead.
    constexpr size_t kAhead = 32;
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count && m.order[i + kAhead]) __builtin_prefetch(m.order[i + kAhead]);
        if (i + kAhead / 2 < count && m.order[i + kAhead / 2]) {
            const Action* soon = m.order[i + kAhead / 2];
            __builtin_prefetch(soon->managedTarget_);
            soon->prefetchParts();
        }
        Action* a = m.order[i];
        if (!a || a->paused_ || a->firstStep_ > frame) continue;
        const double elapsed = static_cast<double>(static_cast<int64_t>(frame) - a->clockStart_) / 60.0;
        // The node stays alive until its action's step is over, even if a call-back drops it.
        Node* target = a->managedTarget_;
        target->retain();
        a->stepTo(elapsed);
        if (a->managed_ && a->isDone()) m.remove(a);
        target->release();
    }
    m.stepping = false;
    if (m.holes > 0) m.compact();
    std::vector<Action*> dead;
    dead.swap(m.graveyard);
    for (Action* a : dead) a->release();
}

}  // namespace eng
