// The scroll view on the frame clock with touches through the event dispatcher: drag under the
// finger, inertia, bounce at the ends, claiming only touches that begin inside, never swallowing.
#include <gtest/gtest.h>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/ScrollView.h"

using namespace eng;

namespace {

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::resetInstance();
        SceneManager& sm = SceneManager::instance();
        sm.setFrameSize(Size(200, 200));
        sm.setDesignResolution(Size(200, 200), FitPolicy::ExactFit);
        Scene* scene = Scene::create();
        layer_ = Layer::create();
        scene->addChild(layer_);
        view_ = ScrollView::create(Size(100, 50));
        view_->setPosition(50, 60);
        view_->setInnerSize(Size(300, 50));
        layer_->addChild(view_);
        auto* under = EventListenerTouch::create();
        under->onTouchBegan = [this](Touch*, Event*) {
            ++layerBegan_;
            return true;
        };
        sm.eventDispatcher().addEventListenerWithSceneGraphPriority(under, layer_);
        sm.runWithScene(scene);
        step();
    }
    void TearDown() override { SceneManager::resetInstance(); }

    void step(const std::function<void(EventDispatcher&)>& input = {}) {
        SceneManager& sm = SceneManager::instance();
        sm.stepFrame([&] {
            if (input) input(sm.eventDispatcher());
        });
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    // Design point to view pixels (frame and design are both 200 x 200).
    static Vec2 v(float x, float y) { return Vec2(x, 200 - y); }

    // Finger down at (x, y), `moves` moves of dx each one frame apart, then (optionally after
    // holding still for `hold` frames) up.
    void drag(float x, float y, float dx, int moves, int hold = 0, bool lift = true) {
        step([&](EventDispatcher& d) { d.touchDown(1, v(x, y)); });
        for (int i = 1; i <= moves; ++i) {
            step([&](EventDispatcher& d) { d.touchMove(1, v(x + dx * static_cast<float>(i), y)); });
        }
        steps(hold);
        if (lift) up(x + dx * static_cast<float>(moves), y);
    }
    void up(float x, float y) {
        step([&](EventDispatcher& d) { d.touchUp(1, v(x, y)); });
    }

    Layer* layer_ = nullptr;
    ScrollView* view_ = nullptr;
    int layerBegan_ = 0;
};

}  // namespace

TEST_F(ScrollViewTest, ItsBoundingBoxIsItsView) {
    EXPECT_EQ(view_->getBoundingBox(), Rect(50, 60, 100, 50));
    EXPECT_EQ(view_->getInnerSize(), Size(300, 50));
}

TEST_F(ScrollViewTest, ContentFollowsTheFingerAndStopsWhenTheFingerRestedBeforeLifting) {
    drag(120, 80, -10, 5, 10);
    EXPECT_FLOAT_EQ(view_->getContentOffset().x, -50);
    EXPECT_FALSE(view_->isDragging());
    steps(60);
    EXPECT_FLOAT_EQ(view_->getContentOffset().x, -50);
}

TEST_F(ScrollViewTest, AThrowCoastsOnAndComesToRestWithinTheEnds) {
    drag(140, 80, -10, 5);
    // The frame of the lift already coasts one step at the finger's last speed (10 per frame).
    const float released = view_->getContentOffset().x;
    EXPECT_FLOAT_EQ(released, -60);
    EXPECT_LT(view_->getVelocity(), 0);
    steps(180);
    const float rest = view_->getContentOffset().x;
    EXPECT_LT(rest, released - 20);  // a little inertia
    EXPECT_GE(rest, -200);           // inner 300 - view 100
    EXPECT_EQ(view_->getVelocity(), 0);
}

TEST_F(ScrollViewTest, DraggingPastAnEndResistsAndBouncesBack) {
    struct Case {
        const char* what;
        float startOffset, dx, end;
    };
    for (const Case c : {Case{"left end", 0, 10, 0}, Case{"right end", -200, -10, -200}}) {
        SCOPED_TRACE(c.what);
        view_->setContentOffset(Vec2(c.startOffset, 0));
        drag(100, 80, c.dx, 6, 5, false);
        const float pulled = view_->getContentOffset().x - c.end;
        // The first move is at the end and goes in full, the rest only half.
        EXPECT_FLOAT_EQ(pulled, c.dx + 5 * c.dx * 0.5f);
        up(100 + 6 * c.dx, 80);
        steps(90);
        EXPECT_FLOAT_EQ(view_->getContentOffset().x, c.end);
    }
}

TEST_F(ScrollViewTest, ClaimsOnlyTouchesBeginningInsideAndNeverSwallows) {
    drag(20, 80, -10, 4);  // begins left of the view
    EXPECT_FLOAT_EQ(view_->getContentOffset().x, 0);
    EXPECT_EQ(layerBegan_, 1);
    drag(100, 80, -10, 4, 5);  // inside: the view scrolls, the layer under it still sees the touch
    EXPECT_FLOAT_EQ(view_->getContentOffset().x, -40);
    EXPECT_EQ(layerBegan_, 2);
}

TEST_F(ScrollViewTest, TouchesAreReadInTheViewsOwnSpaceInsideAScaledLayer) {
    layer_->setScaleY(0.8f);
    // The view's box in the layer (y 60 to 110) lies at y 68 to 108 on the screen (scaled about 100).
    drag(100, 104, -10, 3, 5);
    EXPECT_FLOAT_EQ(view_->getContentOffset().x, -30);
    drag(100, 112, -10, 3, 5);  // above the squeezed view
    EXPECT_FLOAT_EQ(view_->getContentOffset().x, -30);
}

TEST_F(ScrollViewTest, ContentNarrowerThanTheViewSettlesAtTheLeft) {
    view_->setInnerSize(Size(60, 50));
    drag(100, 80, -10, 4);
    steps(90);
    EXPECT_FLOAT_EQ(view_->getContentOffset().x, 0);
}

// ---- A second finger ---------------------------------------------------------------------------------

namespace {

struct OtherFingerCase {
    const char* what;
    Vec2 at;       // where the second finger lands (design)
    int landsAt;   // frame of the first finger's drag it lands in
    int leavesAt;  // frame it lifts in (after the drag's 10 frames: once the first finger is up)
    bool cancelled;
};

class ScrollViewOtherFinger : public ScrollViewTest, public ::testing::WithParamInterface<OtherFingerCase> {
protected:
    // The first finger drags from (140, 80) by -10 a frame for 6 frames, holds 2, lifts; then 30
    // frames of coasting. With `other`, a second finger lands, moves +15 a frame and lifts meanwhile.
    // The offsets and drag state of every frame.
    std::vector<std::pair<float, bool>> play(const OtherFingerCase* other) {
        view_->setContentOffset(Vec2(0, 0));
        steps(60);
        std::vector<std::pair<float, bool>> seen;
        Vec2 at = other ? other->at : Vec2();
        for (int f = 0; f < 40; ++f) {
            step([&](EventDispatcher& d) {
                if (f == 0) d.touchDown(1, v(140, 80));
                if (f >= 1 && f <= 6) d.touchMove(1, v(140 - 10.0f * static_cast<float>(f), 80));
                if (f == 9) d.touchUp(1, v(80, 80));
                if (!other) return;
                if (f == other->landsAt) d.touchDown(2, v(at.x, at.y));
                if (f > other->landsAt && f < other->leavesAt) {
                    at.x += 15;
                    d.touchMove(2, v(at.x, at.y));
                }
                if (f == other->leavesAt) {
                    if (other->cancelled)
                        d.touchCancel(2, v(at.x, at.y));
                    else
                        d.touchUp(2, v(at.x, at.y));
                }
            });
            seen.emplace_back(view_->getContentOffset().x, view_->isDragging());
        }
        return seen;
    }
};

}  // namespace

TEST_P(ScrollViewOtherFinger, NeverMovesNorEndsTheFirstFingersScroll) {
    const auto alone = play(nullptr);
    const auto together = play(&GetParam());
    EXPECT_LT(alone[8].first, -50);  // the scroll happened
    EXPECT_TRUE(alone[8].second);
    for (size_t f = 0; f < alone.size(); ++f) {
        EXPECT_FLOAT_EQ(together[f].first, alone[f].first) << "frame " << f;
        EXPECT_EQ(together[f].second, alone[f].second) << "frame " << f;
    }
}

const OtherFingerCase kOtherFingerCases[] = {
    {"lands inside the view, moves and lifts", {110, 70}, 2, 6, false},
    {"lands inside the view and is cancelled", {110, 70}, 2, 6, true},
    {"lands outside the view, moves and lifts", {20, 20}, 2, 6, false},
    {"lands inside and stays after the first finger lifts", {110, 70}, 3, 30, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, ScrollViewOtherFinger, ::testing::ValuesIn(kOtherFingerCases));
