/*
 * Runs keyed timers and per-node updates on a clock counted in frames, 60 to the second. Both
 * lists stay in order of scheduling, and step() goes through the timers first, then the updates.
 * Removal during a step only marks an entry dead, and the erasing waits for the end of the step,
 * so indexes and the running call-back stay valid. A pause stores the frames a timer has used, and
 * a resume shifts its start by them, so paused time does not count.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {

struct Timer {
    Node* target = nullptr;
    std::string key;
    Scheduler::Callback cb;
    double interval = 0.0;
    double delay = 0.0;
    unsigned repeat = 0;
    // Also the index of the next due time: delay + runs * interval.
    uint64_t runs = 0;
    double lastRun = 0.0;  // elapsed seconds at the previous run
    int64_t clockStart = 0;
    // Frames already used when the pause began; read only on resume.
    int64_t pausedFrames = 0;
    // The earliest frame whose step may run this timer.
    uint64_t firstStep = 0;
    bool paused = false;
    bool dead = false;
};

struct Update {
    Node* target = nullptr;
    uint64_t firstStep = 0;
    bool paused = false;
    bool dead = false;
};

}  // namespace

struct Scheduler::Impl {
    std::vector<std::unique_ptr<Timer>> timers;  // in order of scheduling
    std::vector<Update> updates;                 // in order of scheduling
    uint64_t now = 0;
    bool stepping = false;

    Timer* find(const Node* target, const std::string& key) const {
        for (const auto& t : timers) {
            if (!t->dead && t->target == target && t->key == key) return t.get();
        }
        return nullptr;
    }

    void sweep() {
        std::erase_if(timers, [](const std::unique_ptr<Timer>& t) { return t->dead; });
        std::erase_if(updates, [](const Update& u) { return u.dead; });
    }

    // Outside a step dead entries go at once; inside, their call-back may be the one running.
    void sweepLater() {
        if (!stepping) sweep();
    }
};

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to destroy it.
Scheduler::~Scheduler() = default;

void Scheduler::setClock(uint64_t frame) { impl_->now = frame; }

void Scheduler::schedule(Node* target, const std::string& key, Callback cb, float interval, unsigned repeat,
                         float delay) {
    if (!target || !cb) {
        logMisuse("Scheduler: timer \"%s\" without a node or call-back ignored", key.c_str());
        return;
    }
    Impl& m = *impl_;
    // A new timer replaces the live one with its key. find() skips dead entries, so a node has at
    // most one live timer per key.
    if (Timer* old = m.find(target, key)) old->dead = true;
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = key;
    t->cb = std::move(cb);
    t->interval = interval < 0.0f ? 0.0 : static_cast<double>(interval);
    t->delay = delay < 0.0f ? 0.0 : static_cast<double>(delay);
    t->repeat = repeat;
    t->clockStart = static_cast<int64_t>(m.now);
    // Without this, a timer added by a call-back could be taken for due in the frame still being
    // stepped.
    t->firstStep = m.stepping ? m.now + 1 : m.now;
    // A timer that starts paused has pausedFrames 0, so its whole delay counts from the frame of
    // the resume.
    t->paused = !target->isRunning();
    m.timers.push_back(std::move(t));
    m.sweepLater();
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    if (Timer* t = impl_->find(target, key)) {
        t->dead = true;
        impl_->sweepLater();
    }
}

void Scheduler::unscheduleAll(Node* target) {
    bool any = false;
    for (auto& t : impl_->timers) {
        if (t->target == target && !t->dead) t->dead = any = true;
    }
    for (auto& u : impl_->updates) {
        if (u.target == target && !u.dead) u.dead = any = true;
    }
    if (any) impl_->sweepLater();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return impl_->find(target, key) != nullptr;
}

void Scheduler::scheduleUpdate(Node* target) {
    if (!target) return;
    Impl& m = *impl_;
    for (const auto& u : m.updates) {
        // A repeated request keeps the live entry and its place in the order.
        if (u.target == target && !u.dead) return;
    }
    m.updates.push_back({target, m.stepping ? m.now + 1 : m.now, !target->isRunning(), false});
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto& u : impl_->updates) {
        if (u.target == target) u.dead = true;
    }
    impl_->sweepLater();
}

void Scheduler::pauseTarget(Node* target) {
    Impl& m = *impl_;
    for (auto& t : m.timers) {
        // Timers already paused are skipped: computing pausedFrames again would count the paused
        // time as used.
        if (t->target != target || t->paused) continue;
        t->paused = true;
        t->pausedFrames = static_cast<int64_t>(m.now) - t->clockStart;
    }
    for (auto& u : m.updates) {
        if (u.target == target) u.paused = true;
    }
}

void Scheduler::resumeTarget(Node* target) {
    Impl& m = *impl_;
    for (auto& t : m.timers) {
        if (t->target != target || !t->paused) continue;
        t->paused = false;
        // Started at frame 100 and paused at 130, a timer has used 30 frames. Resumed at 200, its
        // start becomes 170, so frame 201 counts as 31 frames elapsed.
        t->clockStart = static_cast<int64_t>(m.now) - t->pausedFrames;
        t->firstStep = m.stepping ? m.now + 1 : m.now;
    }
    for (auto& u : m.updates) {
        if (u.target != target || !u.paused) continue;
        u.paused = false;
        u.firstStep = m.stepping ? m.now + 1 : m.now;
    }
}

void Scheduler::step(uint64_t frame) {
    Impl& m = *impl_;
    m.now = frame;
    m.stepping = true;
    // Entries added by call-backs sit behind these counts and wait for the next frame. Timers are
    // held by unique_ptr, so a timer stays put while others are appended.
    const size_t timerCount = m.timers.size();
    for (size_t i = 0; i < timerCount; ++i) {
        Timer* t = m.timers[i].get();
        if (t->dead || t->paused || t->firstStep > frame) continue;
        const double elapsed = static_cast<double>(static_cast<int64_t>(frame) - t->clockStart) / 60.0;
        for (unsigned runsNow = 0; !t->dead && runsNow < kMaxRunsPerStep; ++runsNow) {
            // Due times are multiplied out from the start, so repeats never drift.
            const double due = t->delay + static_cast<double>(t->runs) * t->interval;
            if (!timeReached(elapsed, due)) break;
            // When several runs catch up in one step, the first gets the whole gap and the others
            // get 0.
            const double dt = elapsed - t->lastRun;
            t->lastRun = elapsed;
            ++t->runs;
            // The last run is unscheduled before it is called, so the call-back may schedule the
            // same key again.
            if (t->repeat != kRepeatForever && t->runs > t->repeat) t->dead = true;
            // Holds the node through the call, since the call-back may drop the last other
            // reference to it.
            RefPtr<Node> keep(t->target);
            t->cb(static_cast<float>(dt));
            // With interval 0 the due time never moves on, so the loop would otherwise go on to
            // kMaxRunsPerStep.
            if (t->interval <= 0.0) break;  // every frame: once a frame
            if (t->paused) break;
        }
    }
    // Updates added by the timers above fall inside this count; their firstStep of frame + 1 is
    // what holds them back.
    const size_t updateCount = m.updates.size();
    for (size_t i = 0; i < updateCount; ++i) {
        // Copy: update() may append to the list and move it.
        const Update u = m.updates[i];
        if (u.dead || u.paused || u.firstStep > frame) continue;
        RefPtr<Node> keep(u.target);
        u.target->update(1.0f / 60.0f);
    }
    m.stepping = false;
    m.sweep();
}

size_t Scheduler::timerCount() const {
    size_t n = 0;
    // Entries that died during the current step are still in the list.
    for (const auto& t : impl_->timers) n += t->dead ? 0 : 1;
    return n;
}

}  // namespace eng
