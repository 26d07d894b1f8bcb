// Call-backs that stop, remove, replace or start things while the managers step; scene replacement
// and releasing what the old scene held.
#include "engine/actions/ActionManager.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scheduler.h"
#include "tests/engine/core_fixture.h"

using namespace eng;
using core_test::CoreTest;

namespace {

// Changes actions, timers, the node tree and the running scene from inside call-backs, then checks
// what still runs in that step and what is freed. Probe is the witness: it reports its destruction
// and its exits through integers owned by the test, which can still be read once the node is gone.
// Step counts are chosen around due frames at 60 frames a second. Tests that replace the scene
// finish by clearing scene_, since the scene it named is no longer the running one.
class Probe : public Node {
public:
    static Probe* create(int* destroyed, int* exitCount = nullptr) {
        auto* p = new Probe(destroyed);
        p->exitCount_ = exitCount;
        // The pool takes over the creation reference, so a parent or a RefPtr must hold the node
        // before the pool is next drained.
        p->autorelease();
        return p;
    }
    int enters = 0, exits = 0;

protected:
    explicit Probe(int* destroyed) : destroyed_(destroyed) {}
    ~Probe() override {
        if (destroyed_) ++*destroyed_;
    }
    void onEnter() override {
        Node::onEnter();
        ++enters;
    }
    void onExit() override {
        Node::onExit();
        ++exits;
        if (exitCount_) ++*exitCount_;
    }

private:
    int* destroyed_;
    int* exitCount_ = nullptr;
};

TEST_F(CoreTest, CallbackStopsItsOwnNodesActions) {
    Node* n = addNode(Vec2(0, 0));
    n->runAction(MoveBy::create(1.0, Vec2(60, 0)));
    n->runAction(Sequence::create(DelayTime::create(0.25), CallFunc::create([n] { n->stopAllActions(); }),
                                  MoveBy::create(1.0, Vec2(0, 100))));
    n->runAction(FadeTo::create(1.0, 0));  // after the stopping sequence in the manager's order
    step(15);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    const Vec2 at = n->getPosition();
    const uint8_t opacity = n->getOpacity();
    // The move was started before the stopping sequence, so it still gets its step in frame 15: 60
    // * 15 / 60 = 15.
    EXPECT_NEAR(at.x, 15.0f, 1e-4f);
    EXPECT_EQ(at.y, 0.0f) << "the move after the call-back never ran";
    // Stopped before its turn in frame 15: it shows 14 frames of fading (195.5), not 15 (191.25).
    EXPECT_EQ(opacity, 195) << "an action stopped in the same step is not stepped";
    step(30);
    EXPECT_EQ(n->getPosition(), at);
    EXPECT_EQ(n->getOpacity(), opacity);
}

TEST_F(CoreTest, CallbackRemovesItsOwnNode) {
    int destroyed = 0;
    Probe* p = Probe::create(&destroyed);
    scene_->addChild(p);
    bool after = false;
    // The node disappears while its own sequence is being stepped. The rest of that sequence, the
    // second action and the pending timer must all be dropped with it.
    p->runAction(Sequence::create(DelayTime::create(0.1), CallFunc::create([p] { p->removeFromParent(); }),
                                  CallFunc::create([&] { after = true; })));
    p->runAction(MoveBy::create(1.0, Vec2(1, 1)));
    p->scheduleOnce([&](float) { after = true; }, 0.5f, "later");
    step(6);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_EQ(sm().actionManager().totalActionCount(), 0u);
    EXPECT_EQ(sm().scheduler().timerCount(), 0u);
    // Runs well past the 0.5 s timer, which would have set the flag if it had survived the
    // removal.
    step(60);
    EXPECT_FALSE(after);
}

TEST_F(CoreTest, RemoveSelfCleansUp) {
    int destroyed = 0;
    Probe* p = Probe::create(&destroyed);
    scene_->addChild(p);
    bool after = false;
    p->runAction(
        Sequence::create(DelayTime::create(0.2), RemoveSelf::create(), CallFunc::create([&] { after = true; })));
    // 0.2 s is 12 frames, so the node must be alive after 11 and gone after one more.
    step(11);
    EXPECT_EQ(destroyed, 0);
    step(1);
    EXPECT_EQ(destroyed, 1);
    step(5);
    EXPECT_FALSE(after);
}

TEST_F(CoreTest, CallbackRemovesAnotherNodeLaterInTheStep) {
    int destroyed = 0;
    Node* a = addNode();
    Probe* b = Probe::create(&destroyed);
    scene_->addChild(b);
    // This runs in the first step, ahead of the actions of b, which were started later. They must
    // be skipped although they were already registered when the step began.
    a->runAction(CallFunc::create([b] { b->removeFromParent(); }));
    b->runAction(MoveBy::create(1.0, Vec2(5, 5)));
    b->runAction(RepeatForever::create(CallFunc::create([] { FAIL() << "stepped after removal"; })));
    step(3);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(sm().actionManager().totalActionCount(), 0u);
}

TEST_F(CoreTest, CallbackStartsActionsThatBeginNextFrame) {
    Node* n = addNode(Vec2(0, 0));
    Node* other = addNode(Vec2(0, 0));
    n->runAction(Sequence::create(DelayTime::create(0.1), CallFunc::create([n, other] {
                                      // One node already has a running action and the other has
                                      // none; both starts must wait for the next frame. Ten frames
                                      // later each move has covered 60 * 10 / 60 = 10.
                                      n->runAction(MoveBy::create(1.0, Vec2(60, 0)));
                                      other->runAction(MoveBy::create(1.0, Vec2(60, 0)));
                                  })));
    step(6);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(n->getPositionX(), 0.0f);
    step(10);
    // The new moves count their time from the frame of the call-back.
    EXPECT_NEAR(n->getPositionX(), 10.0f, 1e-4f);
    EXPECT_NEAR(other->getPositionX(), 10.0f, 1e-4f);
}

TEST_F(CoreTest, TimerCallbacksUnscheduleAndRemoveMidStep) {
    int destroyed = 0;
    Probe* p = Probe::create(&destroyed);
    scene_->addChild(p);
    Node* n = addNode();
    int runs = 0, otherRuns = 0;
    n->schedule(
        [&](float) {
            // The second run comes in frame 12. It cancels the timer that is calling it and
            // removes p, whose own timer is due in the same frame but comes later, so that one has
            // run only in frame 6.
            if (++runs == 2) {
                n->unschedule("tick");
                p->removeFromParent();
            }
        },
        0.1f, "tick");
    p->schedule([&](float) { ++otherRuns; }, 0.1f, "tick");
    p->scheduleUpdate();
    step(12);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(otherRuns, 1) << "the removed node's timer is cancelled in the same step";
    EXPECT_EQ(destroyed, 1);
    step(30);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(sm().scheduler().timerCount(), 0u);
}

TEST_F(CoreTest, ReplacementTakesEffectNextFrameAndReleasesTheOldScene) {
    int destroyed = 0, exits = 0;
    Probe* oldScreen = Probe::create(&destroyed, &exits);
    scene_->addChild(oldScreen);
    // The old screen is given both an endless action and a timer, so leaving the scene has
    // something to cancel in each manager.
    oldScreen->runAction(RepeatForever::create(RotateBy::create(1.0, 90)));
    oldScreen->schedule([](float) {}, 0.5f, "poll");

    std::vector<Scene*> changes;
    sm().onSceneChanged = [&](Scene* s) { changes.push_back(s); };

    Scene* first = Scene::create();
    Scene* next = Scene::create();
    auto* screen = Layer::create();
    next->addChild(screen);
    // Started before the scene runs: paused until it enters, then counted from that frame.
    screen->runAction(DelayTime::create(1.0));
    sm().replaceScene(first);
    sm().replaceScene(next);  // the last request in a frame wins
    EXPECT_EQ(sm().getRunningScene(), scene_);

    step(1);
    EXPECT_EQ(sm().getRunningScene(), next);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], next);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(screen->isRunning());
    EXPECT_EQ(sm().scheduler().timerCount(), 0u);
    // The frame in which the scene enters does not count towards the delay: it still runs after 59
    // further frames and ends on the sixtieth.
    step(59);
    EXPECT_EQ(screen->getNumberOfRunningActions(), 1u);
    step(1);
    EXPECT_EQ(screen->getNumberOfRunningActions(), 0u) << "a 1 s delay ends 60 frames after entering";
    scene_ = nullptr;
}

TEST_F(CoreTest, CallbackReplacesTheRunningScene) {
    int destroyed = 0;
    Probe* oldScreen = Probe::create(&destroyed);
    scene_->addChild(oldScreen);
    Scene* next = Scene::create();
    // The scene is not requested until frame 36. Without this reference the pool would release it
    // first, and the call-back would use a dangling pointer.
    RefPtr<Scene> keepNext(next);
    oldScreen->runAction(Sequence::create(ScaleTo::create(0.3, 1.1f), ScaleTo::create(0.3, 1.0f),
                                          CallFunc::create([next] { SceneManager::instance().replaceScene(next); })));
    // Two scales of 0.3 s make 36 frames, so the request comes in the last of these steps. The old
    // scene outlives the call-back that asked for its replacement.
    step(36);
    EXPECT_EQ(sm().getRunningScene(), scene_) << "not before the next frame";
    EXPECT_EQ(destroyed, 0);
    step(1);
    EXPECT_EQ(sm().getRunningScene(), next);
    EXPECT_EQ(destroyed, 1);
    scene_ = nullptr;
}

TEST_F(CoreTest, ActionsOfANodeNotRunningWaitForIt) {
    Node* n = Node::create();
    RefPtr<Node> keep(n);
    n->setPosition(0, 0);
    n->runAction(MoveBy::create(1.0, Vec2(60, 0)));
    int fired = 0;
    n->scheduleOnce([&](float) { ++fired; }, 0.5f, "once");
    // Longer than both the move and the timer need, so any time counted while the node is outside
    // the scene would show.
    step(100);
    EXPECT_EQ(n->getPositionX(), 0.0f);
    EXPECT_EQ(fired, 0);
    scene_->addChild(n);
    step(29);
    EXPECT_EQ(fired, 0);
    step(1);
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(n->getPositionX(), 30.0f, 1e-4f);
    // Taken out and put back: the clock holds while it is away.
    n->removeFromParentAndCleanup(false);
    step(50);
    scene_->addChild(n);
    step(15);
    EXPECT_NEAR(n->getPositionX(), 45.0f, 1e-4f);
}

TEST_F(CoreTest, PauseStopsActionsTimersAndUpdates) {
    class Counter : public Node {
    public:
        static Counter* create() {
            auto* c = new Counter();
            c->autorelease();
            return c;
        }
        int updates = 0;
        void update(float) override { ++updates; }
    };
    Counter* c = Counter::create();
    scene_->addChild(c);
    c->scheduleUpdate();
    c->setPosition(0, 0);
    c->runAction(MoveBy::create(1.0, Vec2(60, 0)));
    int ticks = 0;
    c->schedule([&](float) { ++ticks; }, 0.1f, "tick");
    step(30);
    EXPECT_EQ(c->updates, 30);
    EXPECT_EQ(ticks, 5);
    sm().pause();
    // Frames still go by while paused, but none of them may reach the node's update, timer or
    // action.
    step(100);
    EXPECT_EQ(c->updates, 30);
    EXPECT_EQ(ticks, 5);
    EXPECT_NEAR(c->getPositionX(), 30.0f, 1e-4f);
    sm().resume();
    step(15);
    EXPECT_EQ(c->updates, 45);
    // The timer is due every 6 running frames, and 45 of those hold 7 full intervals. The paused
    // frames do not count.
    EXPECT_EQ(ticks, 7);
    EXPECT_NEAR(c->getPositionX(), 45.0f, 1e-4f);
}

TEST_F(CoreTest, CleanupRemovalCancelsButKeepingItDoesNot) {
    Node* a = addNode();
    Node* b = addNode();
    // Removal drops the parent's reference, so these keep both nodes alive for the checks that
    // follow.
    RefPtr<Node> keepA(a), keepB(b);
    a->runAction(DelayTime::create(5));
    b->runAction(DelayTime::create(5));
    a->schedule([](float) {}, 1.0f, "t");
    b->schedule([](float) {}, 1.0f, "t");
    a->removeFromParentAndCleanup(true);
    b->removeFromParentAndCleanup(false);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(a->isScheduled("t"));
    // Without cleanup the action and the timer stay registered, ready to go on if the node is
    // added again.
    EXPECT_EQ(b->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(b->isScheduled("t"));
}

}  // namespace
