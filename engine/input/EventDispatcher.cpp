/*
 * Keeps the listeners in order of addition and, for each finger down, its Touch with the listeners
 * that claimed it. touchDown() offers a touch from front to back and records the claimers; moves,
 * ends and cancels then go through deliver() to those alone, while keys are offered afresh each
 * time. Handlers may change listeners, nodes and touches during delivery, so the loops run over
 * retained copies and ask canReceive() again before each call.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace eng {

namespace {

// Draw order of every node in the running scene and then the host layer (drawn last).
void numberInDrawOrder(const Node* node, std::unordered_map<const Node*, size_t>& out) {
    // The split relies on children being sorted by local z order. For children at -1, 0 and 2 the
    // numbers are: child -1 gets 0, the node 1, child 0 gets 2 and child 2 gets 3.
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) numberInDrawOrder(children[i], out);
    // The map's size is the next number, so a second tree walked into the same map counts on from
    // the first and lies in front of it.
    out.emplace(node, out.size());
    for (; i < children.size(); ++i) numberInDrawOrder(children[i], out);
}

}  // namespace

struct EventDispatcher::Impl {
    std::vector<RefPtr<EventListener>> listeners;  // in order of addition
    struct ActiveTouch {
        RefPtr<Touch> touch;
        std::vector<RefPtr<EventListenerTouch>> claimedBy;  // front-most first
    };
    std::map<int, ActiveTouch> touches;

    bool canReceive(const EventListener* l) const {
        // Removal clears registered_ and node_, so this also screens out a listener that an
        // earlier handler removed while a copied list still holds it.
        return l->registered_ && l->enabled_ && l->node_ && l->node_->isRunning();
    }

    // Listeners of one kind whose nodes are running, the node drawn in front first; listeners of
    // one node keep their order of addition.
    template <class L>
    std::vector<RefPtr<L>> inFrontFirstOrder() const {
        std::unordered_map<const Node*, size_t> drawIndex;
        SceneManager& sm = SceneManager::instance();
        if (Scene* s = sm.getRunningScene()) numberInDrawOrder(s, drawIndex);
        numberInDrawOrder(sm.hostLayer(), drawIndex);
        std::vector<std::pair<size_t, RefPtr<L>>> found;
        for (const auto& l : listeners) {
            auto* typed = dynamic_cast<L*>(l.get());
            if (!typed || !canReceive(typed)) continue;
            auto it = drawIndex.find(typed->node_);
            if (it == drawIndex.end()) continue;  // running, but in no tree on screen
            found.emplace_back(it->second, RefPtr<L>(typed));
        }
        // Descending draw number puts the front first; the sort must be stable to keep the order
        // of addition within one node.
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<RefPtr<L>> out;
        out.reserve(found.size());
        for (auto& f : found) out.push_back(std::move(f.second));
        return out;
    }

    enum class Phase { Moved, Ended, Cancelled };

    void deliver(int id, Vec2 view, Phase phase) {
        auto it = touches.find(id);
        // Fingers whose touchDown() was refused, or that have already ended, have no entry and are
        // ignored.
        if (it == touches.end()) return;
        it->second.touch->moveTo(view);
        // Copies: handlers may add or remove listeners, and end touches.
        const RefPtr<Touch> touch = it->second.touch;
        const auto claimers = it->second.claimedBy;
        // Erased before the handlers run, so a handler that ends the same id again finds nothing,
        // and one that begins it anew gets a fresh entry.
        if (phase != Phase::Moved) touches.erase(it);
        for (const auto& l : claimers) {
            if (!canReceive(l.get())) continue;
            const auto& fn = phase == Phase::Moved   ? l->onTouchMoved
                             : phase == Phase::Ended ? l->onTouchEnded
                                                     : l->onTouchCancelled;
            if (!fn) continue;
            Event event;
            event.target_ = l->node_;
            // The event holds a plain pointer, so the node is retained in case the handler drops
            // its last other reference.
            RefPtr<Node> keep(l->node_);
            fn(touch.get(), &event);
            if (event.isStopped()) break;
        }
    }
};

EventDispatcher::EventDispatcher() : impl_(std::make_unique<Impl>()) {}

EventDispatcher::~EventDispatcher() {
    for (auto& l : impl_->listeners) {
        // A listener retained elsewhere can outlive the dispatcher; it must not keep a node
        // pointer or still count as registered.
        l->registered_ = false;
        l->node_ = nullptr;
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        logMisuse("EventDispatcher: listener without a listener or node ignored");
        return;
    }
    if (listener->registered_) {
        logMisuse("EventDispatcher: listener already registered; ignored");
        return;
    }
    // The node is not retained, so its listeners have to be removed before it is destroyed.
    listener->node_ = node;
    listener->registered_ = true;
    impl_->listeners.emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    auto& ls = impl_->listeners;
    auto it = std::find_if(ls.begin(), ls.end(), [&](const RefPtr<EventListener>& l) { return l.get() == listener; });
    if (it == ls.end()) return;
    listener->registered_ = false;
    listener->node_ = nullptr;
    RefPtr<EventListener> keep = *it;  // the listener may be the one being called
    ls.erase(it);
    // Without this, a listener removed and added again during a touch would go on receiving a
    // touch it claimed before its removal.
    for (auto& [id, active] : impl_->touches) {
        std::erase_if(active.claimedBy, [&](const RefPtr<EventListenerTouch>& l) { return l.get() == listener; });
    }
    keep.reset();
}

void EventDispatcher::removeEventListenersForNode(Node* node) {
    if (!node) return;
    // Gathered first, because removeEventListener() erases from the list being walked. The plain
    // pointers hold, as the list retains each listener until its turn.
    std::vector<EventListener*> doomed;
    for (const auto& l : impl_->listeners) {
        if (l->node_ == node) doomed.push_back(l.get());
    }
    for (EventListener* l : doomed) removeEventListener(l);
}

size_t EventDispatcher::listenerCount() const { return impl_->listeners.size(); }

void EventDispatcher::touchDown(int id, Vec2 view) {
    Impl& m = *impl_;
    if (m.touches.count(id)) {
        // A finger that never lifted: end it for its listeners as cancelled, then start afresh.
        logMisuse("EventDispatcher: touch %d began twice; the first is cancelled", id);
        touchCancel(id, view);
    }
    // A touch that begins in a band beside the design (a frame of another shape) lands on nothing.
    SceneManager& sm = SceneManager::instance();
    // No entry is made, so this finger's later moves and its end are ignored as well, even if it
    // slides into the design.
    if (!sm.inDesign(sm.convertToGL(view))) return;
    Impl::ActiveTouch& active = m.touches[id];
    active.touch = RefPtr<Touch>(Touch::create(id, view));
    const RefPtr<Touch> touch = active.touch;
    for (const auto& l : m.inFrontFirstOrder<EventListenerTouch>()) {
        if (!m.canReceive(l.get()) || !l->onTouchBegan) continue;
        Event event;
        event.target_ = l->node_;
        RefPtr<Node> keep(l->node_);
        const bool claimed = l->onTouchBegan(touch.get(), &event);
        auto it = m.touches.find(id);
        // The id alone is not enough: a handler may end this touch and begin another with the same
        // id. The local reference keeps the old Touch alive, so its address cannot be reused and
        // the comparison is reliable.
        if (it == m.touches.end() || it->second.touch != touch) return;  // ended by the handler
        // A listener that claims the touch but is removed or disabled in its own handler is not
        // recorded.
        if (claimed && m.canReceive(l.get())) it->second.claimedBy.push_back(l);
        // A swallowing listener that returns false lets the touch pass on. Two overlapping
        // listeners that claim without swallowing both get the moves.
        if ((claimed && l->isSwallowTouches()) || event.isStopped()) break;
    }
}

void EventDispatcher::touchMove(int id, Vec2 view) { impl_->deliver(id, view, Impl::Phase::Moved); }
void EventDispatcher::touchUp(int id, Vec2 view) { impl_->deliver(id, view, Impl::Phase::Ended); }
void EventDispatcher::touchCancel(int id, Vec2 view) { impl_->deliver(id, view, Impl::Phase::Cancelled); }

void EventDispatcher::keyPressed(KeyCode key) {
    for (const auto& l : impl_->inFrontFirstOrder<EventListenerKeyboard>()) {
        if (!impl_->canReceive(l.get()) || !l->onKeyPressed) continue;
        Event event;
        event.target_ = l->node_;
        RefPtr<Node> keep(l->node_);
        l->onKeyPressed(key, &event);
        if (event.isStopped()) break;
    }
}

// The order is worked out again at release, so a listener that appeared after the press can get
// the release without having seen the press.
void EventDispatcher::keyReleased(KeyCode key) {
    for (const auto& l : impl_->inFrontFirstOrder<EventListenerKeyboard>()) {
        if (!impl_->canReceive(l.get()) || !l->onKeyReleased) continue;
        Event event;
        event.target_ = l->node_;
        RefPtr<Node> keep(l->node_);
        l->onKeyReleased(key, &event);
        if (event.isStopped()) break;
    }
}

size_t EventDispatcher::activeTouches() const { return impl_->touches.size(); }

}  // namespace eng
