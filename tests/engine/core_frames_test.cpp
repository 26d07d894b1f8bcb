// Frame animations and progress tweens on the frame clock (sprites from image files; missing files
// get placeholders, which is all these tests need: they read back file names and percentages).
#include "engine/actions/Actions.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/core_fixture.h"

using namespace eng;

namespace {

class FramesTest : public core_test::CoreTest {
protected:
    void TearDown() override {
        SceneManager::resetInstance();
        TextureCache::instance().clear();
        core_test::CoreTest::TearDown();
    }
};

TEST_F(FramesTest, AnimationShowsEachFrameForItsDelayAndLoops) {
    Sprite* s = Sprite::create("idle.png");
    scene_->addChild(s);
    auto* anim = Animation::create({"f0.png", "f1.png", "f2.png"}, 0.1f, 2);
    EXPECT_NEAR(anim->duration(), 0.6, 1e-6);
    s->runAction(Animate::create(anim));
    // Frame k from k * 6 frames on, over two loops; the first step (at 1/60 s) shows frame 0.
    const struct {
        int frame;
        const char* file;
    } expected[] = {
        {1, "f0.png"},  {5, "f0.png"},  {6, "f1.png"},  {11, "f1.png"}, {12, "f2.png"},
        {18, "f0.png"}, {30, "f2.png"}, {35, "f2.png"}, {36, "f2.png"},
    };
    int at = 0;
    for (const auto& e : expected) {
        step(e.frame - at);
        at = e.frame;
        EXPECT_EQ(s->getFileName(), e.file) << "at frame " << e.frame;
    }
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

TEST_F(FramesTest, RestoringTheOriginalFrameAtTheEnd) {
    Sprite* s = Sprite::create("idle.png");
    scene_->addChild(s);
    auto* anim = Animation::create({"a.png", "b.png"}, 0.5f);
    anim->restoreOriginalFrame = true;
    s->runAction(Animate::create(anim));
    step(45);
    EXPECT_EQ(s->getFileName(), "b.png");
    step(15);
    EXPECT_EQ(s->getFileName(), "idle.png");
}

TEST_F(FramesTest, AnimateOnANodeThatIsNoSpriteDoesNothing) {
    Node* n = addNode();
    n->runAction(Animate::create(Animation::create({"a.png"}, 0.1f)));
    step(6);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(FramesTest, ProgressTweenFromTo) {
    ProgressBar* bar = ProgressBar::create(Sprite::create("bar.png"));
    scene_->addChild(bar);
    bar->runAction(ProgressFromTo::create(2.0, 10.0f, 90.0f));
    step(30);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 30.0f);
    step(90);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 90.0f);
    Node* n = addNode();
    n->runAction(ProgressFromTo::create(0.1, 0.0f, 100.0f));  // not a bar: ignored
    step(6);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

}  // namespace
