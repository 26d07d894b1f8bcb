// Touch and key dispatch: front-most node first, swallowing, several fingers, the host layer,
// listeners of nodes that are not running, and handlers that change the tree.
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "tests/engine/core_fixture.h"
#include "tests/support/misuse_check.h"

using namespace eng;
using core_test::CoreTest;

namespace {

// Sends made-up fingers and keys to the event dispatcher and checks which listeners are called,
// and in what order. The helpers build centred boxes and attach listeners that write to one shared
// list, each entry being the name, the event and the finger's id. A test builds its tree,
// registers listeners, sends events and compares the list. Dispatch happens inside the calls
// themselves, so no frame is stepped between an event and its check.
class InputTest : public CoreTest {
protected:
    EventDispatcher& ed() { return sm().eventDispatcher(); }

    // A listener on `node` that takes touches beginning inside its box and records every call.
    EventListenerTouch* listen(Node* node, const std::string& name, bool swallow = false) {
        auto* l = EventListenerTouch::create();
        l->setSwallowTouches(swallow);
        // Node and name are captured by value because the handler outlives this call. The node
        // needs a parent by the time a touch is offered to it.
        l->onTouchBegan = [this, node, name](Touch* t, Event*) {
            // The bounding box is in the parent's coordinates, so the touch has to be brought
            // there too, not into the node's own space.
            const Vec2 p = node->getParent()->convertToNodeSpace(t->getLocation());
            const bool inside = node->getBoundingBox().containsPoint(p);
            // A refusal is logged as well, so a test can tell "offered and declined" from "never
            // asked".
            calls.push_back(name + (inside ? ".began" : ".missed") + std::to_string(t->getId()));
            return inside;
        };
        l->onTouchMoved = [this, name](Touch* t, Event*) {
            calls.push_back(name + ".moved" + std::to_string(t->getId()));
        };
        l->onTouchEnded = [this, name](Touch* t, Event*) {
            calls.push_back(name + ".ended" + std::to_string(t->getId()));
        };
        l->onTouchCancelled = [this, name](Touch* t, Event*) {
            calls.push_back(name + ".cancelled" + std::to_string(t->getId()));
        };
        ed().addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }

    // Fingers at design points, as the runner would report them in view pixels.
    void down(int id, Vec2 design) { ed().touchDown(id, sm().convertToView(design)); }
    // The dispatcher takes view pixels with y down: with the fixture's sizes, design (384, 512)
    // goes in as (240, 400).
    void move(int id, Vec2 design) { ed().touchMove(id, sm().convertToView(design)); }
    void up(int id, Vec2 design) { ed().touchUp(id, sm().convertToView(design)); }

    // The anchor is the centre, so `pos` is the middle of the box in the parent's coordinates:
    // (100, 100) with size 100 x 100 covers 50 to 150 each way.
    Node* box(Node* parent, Vec2 pos, Size size, int z = 0) {
        Node* n = Node::create();
        n->setAnchorPoint(Vec2(0.5f, 0.5f));
        n->setPosition(pos);
        n->setContentSize(size);
        parent->addChild(n, z);
        return n;
    }

    std::vector<std::string> calls;
    using Calls = std::vector<std::string>;
};

TEST_F(InputTest, FrontMostNodeFirstAndSwallowingStopsTheTouch) {
    // Both boxes have z 0, so the one added later is in front. They cover 50 to 150 and 100 to
    // 200, which puts (140, 140) in both and (60, 60) in the back one only.
    Node* back = box(scene_, Vec2(100, 100), Size(100, 100));
    Node* front = box(scene_, Vec2(150, 150), Size(100, 100));
    listen(back, "back");
    auto* frontListener = listen(front, "front");
    down(1, Vec2(140, 140));  // where both overlap
    up(1, Vec2(140, 140));
    EXPECT_EQ(calls, (Calls{"front.began1", "back.began1", "front.ended1", "back.ended1"}));

    calls.clear();
    frontListener->setSwallowTouches(true);
    down(2, Vec2(140, 140));
    up(2, Vec2(140, 140));
    EXPECT_EQ(calls, (Calls{"front.began2", "front.ended2"}));

    calls.clear();
    down(3, Vec2(60, 60));  // the back box only: the swallowing front does not take it
    up(3, Vec2(60, 60));
    EXPECT_EQ(calls, (Calls{"front.missed3", "back.began3", "back.ended3"}));
}

TEST_F(InputTest, OrderFollowsZAcrossTheWholeTree) {
    Layer* layer = Layer::create();
    scene_->addChild(layer);
    // The outer box starts at (200, 200), so (100, 100) inside it is (300, 300) in the design, the
    // point touched below. The inner box has z 0 itself; it is the outer one's z of 5 that puts it
    // ahead of `top`.
    Node* deepFront = box(box(layer, Vec2(300, 300), Size(200, 200), 5), Vec2(100, 100), Size(50, 50));
    // A negative z places a child behind its own parent, so the layer is asked before it.
    Node* behindParent = box(layer, Vec2(300, 300), Size(200, 200), -1);
    Node* top = box(layer, Vec2(300, 300), Size(200, 200), 2);
    // Registered in an order unlike the expected one, so that the order of registration can't
    // produce the right result by chance.
    listen(layer, "layer");
    listen(behindParent, "behind");
    listen(top, "top");
    listen(deepFront, "deep");
    down(1, Vec2(300, 300));
    EXPECT_EQ(calls, (Calls{"deep.began1", "top.began1", "layer.began1", "behind.began1"}));
}

TEST_F(InputTest, EachFingerGoesOnlyToTheListenersThatTookIt) {
    Node* left = box(scene_, Vec2(100, 500), Size(100, 100));
    Node* right = box(scene_, Vec2(600, 500), Size(100, 100));
    listen(left, "left");
    listen(right, "right");
    down(1, Vec2(100, 500));
    down(2, Vec2(600, 500));
    EXPECT_EQ(ed().activeTouches(), 2u);
    move(1, Vec2(110, 500));
    move(2, Vec2(610, 500));
    up(2, Vec2(610, 500));
    move(1, Vec2(700, 500));  // dragged over the right box: still the left one's
    up(1, Vec2(700, 500));
    // The right box was added later and is asked first, hence right.missed1 ahead of left.began1.
    // Moves and ends skip the listener that declined.
    EXPECT_EQ(calls, (Calls{"right.missed1", "left.began1", "right.began2", "left.missed2", "left.moved1",
                            "right.moved2", "right.ended2", "left.moved1", "left.ended1"}));
    EXPECT_EQ(ed().activeTouches(), 0u);
}

TEST_F(InputTest, TouchCarriesViewAndDesignLocations) {
    Node* n = box(scene_, Vec2(384, 512), Size(768, 1024));
    std::vector<Vec2> seen;
    auto* l = EventListenerTouch::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        seen.push_back(t->getLocationInView());
        seen.push_back(t->getLocation());
        return true;
    };
    l->onTouchMoved = [&](Touch* t, Event*) {
        seen.push_back(t->getPreviousLocation());
        seen.push_back(t->getLocation());
        seen.push_back(t->getStartLocation());
    };
    ed().addEventListenerWithSceneGraphPriority(l, n);
    // x: 240 * 768 / 480 = 384; y is flipped: (800 - 400) * 1024 / 800 = 512.
    ed().touchDown(4, Vec2(240, 400));  // frame 480 x 800 over a 768 x 1024 design
    // The bottom left corner of the view, which is the design's origin.
    ed().touchMove(4, Vec2(0, 800));
    // Two entries from the began handler and three from the moved one. After a single move the
    // previous location is still the start.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], Vec2(240, 400));
    EXPECT_EQ(seen[1], Vec2(384, 512));
    EXPECT_EQ(seen[2], Vec2(384, 512));
    EXPECT_EQ(seen[3], Vec2(0, 0));
    EXPECT_EQ(seen[4], Vec2(384, 512));
}

TEST_F(InputTest, HostLayerIsOfferedTouchesFirst) {
    // Even z 100 within the scene doesn't get ahead of the host layer.
    Node* screen = box(scene_, Vec2(384, 512), Size(768, 1024), 100);
    listen(screen, "screen");
    Node* overlay = box(sm().hostLayer(), Vec2(384, 512), Size(200, 200));
    auto* overlayListener = listen(overlay, "overlay", true);
    down(1, Vec2(384, 512));
    up(1, Vec2(384, 512));
    // Outside the overlay, which covers 284 to 484 across: a swallowing listener that declines
    // lets the touch through to the screen.
    down(2, Vec2(10, 10));
    up(2, Vec2(10, 10));
    EXPECT_EQ(calls, (Calls{"overlay.began1", "overlay.ended1", "overlay.missed2", "screen.began2", "screen.ended2"}));
    ed().removeEventListener(overlayListener);
    calls.clear();
    down(3, Vec2(384, 512));
    EXPECT_EQ(calls, (Calls{"screen.began3"}));
}

TEST_F(InputTest, ListenersOfNodesNotRunningGetNothing) {
    Node* detached = Node::create();
    // Nothing else owns a node without a parent, so this reference keeps it alive for the test.
    RefPtr<Node> keep(detached);
    detached->setContentSize(Size(1000, 1000));
    Node* parked = box(scene_, Vec2(0, 0), Size(2000, 2000));
    listen(detached, "detached");
    listen(parked, "parked");
    parked->removeFromParentAndCleanup(false);  // its listener stays, but the node is off screen
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&](KeyCode, Event*) { calls.push_back("key"); };
    ed().addEventListenerWithSceneGraphPriority(keys, detached);
    down(1, Vec2(10, 10));
    ed().keyReleased(KeyCode::Back);
    EXPECT_TRUE(calls.empty());
    scene_->addChild(parked);
    // A new finger, since the first went down while nobody could take it.
    down(2, Vec2(10, 10));
    EXPECT_EQ(calls, (Calls{"parked.began2"}));
}

TEST_F(InputTest, ANodeThatStopsRunningGetsNoMoreOfItsTouch) {
    Node* n = box(scene_, Vec2(100, 100), Size(100, 100));
    RefPtr<Node> keep(n);
    listen(n, "n");
    down(1, Vec2(100, 100));
    // Without cleanup the listener stays registered, so it is the node no longer running that cuts
    // the touch off. No cancelled call is made either.
    n->removeFromParentAndCleanup(false);
    move(1, Vec2(101, 100));
    up(1, Vec2(101, 100));
    EXPECT_EQ(calls, (Calls{"n.began1"}));
}

TEST_F(InputTest, ListenersDieWithTheirNode) {
    Node* n = box(scene_, Vec2(100, 100), Size(100, 100));
    listen(n, "n");
    EXPECT_EQ(ed().listenerCount(), 1u);
    down(1, Vec2(100, 100));
    // With cleanup the listener goes at once, even while it holds a finger, and the later
    // finger-up finds nobody.
    n->removeFromParent();
    EXPECT_EQ(ed().listenerCount(), 0u);
    up(1, Vec2(100, 100));
    EXPECT_EQ(calls, (Calls{"n.began1"}));
}

TEST_F(InputTest, HandlersMayRemoveNodesAndListenersMidDispatch) {
    Node* front = box(scene_, Vec2(100, 100), Size(100, 100), 1);
    Node* back = box(scene_, Vec2(100, 100), Size(100, 100), 0);
    listen(back, "back");
    auto* l = EventListenerTouch::create();
    // The pointers are copied, but `calls` is reached through the test object, so the handler can
    // log whatever happens to the nodes.
    l->onTouchBegan = [&, front, back](Touch*, Event*) {
        calls.push_back("front.began");
        back->removeFromParent();   // the next listener in line goes away
        front->removeFromParent();  // and so does the node whose handler is running
        // Claims the touch although its node has just left the tree; the finger-up after it must
        // cope with a listener that is gone.
        return true;
    };
    ed().addEventListenerWithSceneGraphPriority(l, front);
    down(1, Vec2(100, 100));
    up(1, Vec2(100, 100));
    EXPECT_EQ(calls, (Calls{"front.began"}));
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_EQ(ed().listenerCount(), 0u);
}

TEST_F(InputTest, StopPropagationEndsDelivery) {
    Node* front = box(scene_, Vec2(100, 100), Size(100, 100), 1);
    Node* back = box(scene_, Vec2(100, 100), Size(100, 100), 0);
    listen(back, "back");
    auto* l = EventListenerTouch::create();
    l->onTouchBegan = [&](Touch*, Event* e) {
        calls.push_back("front.began");
        e->stopPropagation();
        // Declines and doesn't swallow, so only stopPropagation can be what keeps the back box
        // from being asked.
        return false;
    };
    ed().addEventListenerWithSceneGraphPriority(l, front);
    down(1, Vec2(100, 100));
    EXPECT_EQ(calls, (Calls{"front.began"}));
}

TEST_F(InputTest, ListenerThatDeclinedGetsNoMovesAndABeganTwiceIsCancelledFirst) {
    Node* n = box(scene_, Vec2(100, 100), Size(100, 100));
    listen(n, "n");
    down(1, Vec2(500, 500));  // outside: declined
    // Moving into the box later doesn't help: a finger is claimed when it goes down or not at all.
    move(1, Vec2(100, 100));
    up(1, Vec2(100, 100));
    down(2, Vec2(100, 100));
    // Set up just before the call that reports the misuse, so that the message is expected and
    // counted.
    testsupport::ExpectMisuse twice("touch 2 began twice");
    down(2, Vec2(100, 100));  // a lost finger-up: the first touch is cancelled
    EXPECT_EQ(twice.seen(), 1);
    EXPECT_EQ(calls, (Calls{"n.missed1", "n.began2", "n.cancelled2", "n.began2"}));
    // The second began replaces the first touch with the same id rather than adding to it.
    EXPECT_EQ(ed().activeTouches(), 1u);
}

TEST_F(InputTest, KeysReachRunningListenersFrontFirst) {
    std::vector<std::string> got;
    auto keyListener = [&](Node* node, const std::string& name) {
        auto* k = EventListenerKeyboard::create();
        // `name` is copied because the parameter ends with the call, while `got` outlives the
        // events sent here and can be a reference.
        k->onKeyReleased = [&got, name](KeyCode code, Event*) {
            got.push_back(name + (code == KeyCode::Back ? ".back" : ".other"));
        };
        ed().addEventListenerWithSceneGraphPriority(k, node);
    };
    // Empty boxes are enough: keys have no position, so only the drawing order counts.
    keyListener(box(scene_, Vec2(), Size(), 0), "low");
    keyListener(box(scene_, Vec2(), Size(), 1), "high");
    ed().keyPressed(KeyCode::Back);  // nobody listens to presses
    ed().keyReleased(KeyCode::Back);
    ed().keyReleased(KeyCode::Other);
    // Both listeners get each key; the front one doesn't use it up.
    EXPECT_EQ(got, (std::vector<std::string>{"high.back", "low.back", "high.other", "low.other"}));
}

TEST_F(InputTest, RegisteringTwiceOrWithoutANodeIsRefused) {
    Node* n = box(scene_, Vec2(100, 100), Size(100, 100));
    auto* l = listen(n, "n");
    testsupport::ExpectMisuse again("listener already registered; ignored");
    testsupport::ExpectMisuse noNode("listener without a listener or node ignored");
    ed().addEventListenerWithSceneGraphPriority(l, n);
    ed().addEventListenerWithSceneGraphPriority(EventListenerTouch::create(), nullptr);
    EXPECT_EQ(again.seen(), 1);
    EXPECT_EQ(noNode.seen(), 1);
    EXPECT_EQ(ed().listenerCount(), 1u);
    down(1, Vec2(100, 100));
    // A single began shows that the refused second registration left the first one working and
    // didn't double its calls.
    EXPECT_EQ(calls, (Calls{"n.began1"}));
}

}  // namespace
