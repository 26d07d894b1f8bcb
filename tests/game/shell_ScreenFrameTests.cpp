// The screen frame every screen shares, and the feedback functions.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/platform/Runner.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SceneManager.h"
#include "game/screens/LoadingScreen.h"
#include "game/shell/Feedback.h"
#include "game/shell/ScreenFrame.h"
#include "shell_Support.h"

namespace {

using shelltest::Game;

// A screen on the frame alone: listeners after 2 s, back key to level selection.
class ProbeScreen : public game::ScreenFrame {
public:
    static ProbeScreen* create() { return createScreen<ProbeScreen>(); }
    bool init() override {
        // A failed initHead makes init fail, and the factories then hand back no screen.
        if (!initHead()) return false;
        background = game::createSprite(this, "CommonBG.png", centre(), 0, 1.0f, 1.0f);
        // Until these 2 s have passed neither touches nor the back key arrive, so the tests below
        // run 2.1 s before they use the probe.
        scheduleTouchRegister(2.0f);
        return true;
    }
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override {
        // Counted before the base class sees the touch, so downs tells what reached the screen
        // whatever the base answers.
        ++downs;
        return ScreenFrame::onTouchBegan(touch, event);
    }
    void onKeyReleased(eng::KeyCode key, eng::Event*) override {
        if (key == eng::KeyCode::Back) backKeyTo(2);
    }
    std::string describeClass() const override { return "ProbeScreen"; }
    int downs = 0;
};

// Its init refuses at once, which lets the last step of both factories be checked on failure.
class FailingScreen : public game::ScreenFrame {
public:
    static FailingScreen* create() { return createScreen<FailingScreen>(); }
    bool init() override { return false; }
};

class Frame : public Game {
protected:
    // The game launched onto a loading screen that never leaves, then the probe.
    ProbeScreen* showProbe() {
        launch(99);
        runner->step();
        eng::SceneManager::instance().replaceScene(game::ScreenFrame::createSceneWith<ProbeScreen>());
        // The new scene is in place after one more frame, so the probe can be looked up only then.
        runner->step();
        return runner->screenAs<ProbeScreen>();
    }
};

TEST_F(Frame, TouchesAndTheBackKeyWaitForTheRegistration) {
    ProbeScreen* probe = showProbe();
    ASSERT_NE(probe, nullptr);
    // 1.5 s is still inside the 2 s wait, so both the tap and the back key must be lost, not kept
    // for later.
    runner->runFor(1.5);
    runner->tap(eng::Vec2(384, 512));
    runner->back();
    EXPECT_EQ(probe->downs, 0);
    EXPECT_EQ(screenName(), "ProbeScreen");

    // 1.5 s and 0.6 s make 2.1 s, just past the registration. The count then becomes 1, not 2: the
    // early tap is not delivered late.
    runner->runFor(0.6);
    runner->tap(eng::Vec2(384, 512));
    EXPECT_EQ(probe->downs, 1);
    runner->back();
    // The back key asks for the loading screen, and a further frame makes sure it is the one
    // showing.
    runner->step();
    EXPECT_EQ(screenName(), "LoadingScreen");
}

TEST_F(Frame, TouchesAreConvertedIntoTheSqueezedLayersCoordinates) {
    ProbeScreen* probe = showProbe();
    runner->runFor(2.1);
    shelltest::LogCapture logs;
    // The x stays as it is and the layer's y is 512 + (design y - 512) / 0.8. For design y 100
    // that is 512 - 515 = -3, and for 1024 it is 512 + 640 = 1152, so layer points may lie outside
    // the design area.
    struct Case {
        eng::Vec2 design, layer;
    };
    // The layer is squeezed to 0.8 vertically about the design centre (384, 512).
    const Case cases[] = {
        {{384, 512}, {384, 512}}, {{384, 100}, {384, -3}}, {{0, 1024}, {0, 1152}}, {{700, 912}, {700, 1012}}};
    // Follows the screen's own logCounter, which numbers the log lines from 0.
    int n = 0;
    for (const Case& c : cases) {
        runner->tap(c.design);
        EXPECT_NEAR(probe->touchPoint.x, c.layer.x, 0.01f);
        EXPECT_NEAR(probe->touchPoint.y, c.layer.y, 0.01f);
        char line[64];
        std::snprintf(line, sizeof line, "pos[%d]=Vec2(%0.2f,%0.2f);", n++, c.layer.x, c.layer.y);
        // Exactly one line for a whole tap: the touch-down and the touch-up must not both log the
        // position.
        EXPECT_EQ(logs.count(line), 1) << line;
    }
    // Four taps used the numbers 0 to 3, so the cancelled touch below has to log as pos[4].
    EXPECT_EQ(probe->logCounter, 4);
    // A cancelled touch logs like a touch-up.
    runner->down(0, eng::Vec2(384, 512));
    runner->step();
    runner->cancel(0, eng::Vec2(384, 512));
    runner->step();
    EXPECT_EQ(logs.count("pos[4]=Vec2(384.00,512.00);"), 1);
}

// A screen whose left half (design x < 384) holds a gesture; it writes down what reaches it.
class GestureProbe : public game::ScreenFrame {
public:
    static GestureProbe* create() { return createScreen<GestureProbe>(); }
    bool init() override {
        if (!initHead()) return false;
        // With no delay the test needs just a couple of frames before it sends fingers.
        scheduleTouchRegister(0);
        return true;
    }
    bool onTouchBegan(eng::Touch* touch, eng::Event*) override {
        const bool left = touch->getLocation().x < 384;
        // The claim is made while the touch is beginning, so this finger becomes the owner before
        // its own moves arrive and before a later finger lands.
        if (left) claimGesture();
        note(left ? "grab" : "down", touch);
        // Answering false gives the touch up: its later move and lift are not delivered, although
        // its "down" is already noted.
        return touch->getLocation().y > 100;  // the bottom strip declines its touches
    }
    void onTouchMoved(eng::Touch* touch, eng::Event*) override { note("move", touch); }
    void onTouchEnded(eng::Touch* touch, eng::Event*) override { note("up", touch); }
    void onTouchCancelled(eng::Touch* touch, eng::Event*) override { note("cancel", touch); }
    // Called when a finger lands while another one holds the gesture. That finger's moves and lift
    // are then withheld, so "aside" is the one word it leaves.
    void onBystanderTouch(eng::Touch* touch) override { note("aside", touch); }
    std::string describeClass() const override { return "GestureProbe"; }

    // Joins the words with single spaces and no trailing one, so the result compares directly with
    // a case's expected string, as in "grab1 aside2 up1".
    void note(const char* what, const eng::Touch* t) {
        if (!calls.empty()) calls += ' ';
        calls += what + std::to_string(t->getId());
    }
    std::string calls;
};

struct FingerCase {
    const char* what;
    const char* input;     // d/m/u/c (down, move, up, cancel), finger, l/r/b (left, right, bottom strip)
    const char* expected;  // what reached the screen
};
// GoogleTest finds this by its name and prints the description in a failure in place of the
// struct's raw bytes.
void PrintTo(const FingerCase& c, std::ostream* os) { *os << c.what; }

class FrameFingers : public Frame, public ::testing::WithParamInterface<FingerCase> {};

// Plays each case's fingers one per frame and compares the whole record, so a wrong order fails as
// well as a missing or extra call.
TEST_P(FrameFingers, OnlyTheFingerThatBeganAGestureReachesTheScreenUntilItLifts) {
    launch(99);
    runner->step();
    eng::SceneManager::instance().replaceScene(game::ScreenFrame::createSceneWith<GestureProbe>());
    // Two frames, so that both the scene change and the registration without delay are done before
    // the first finger.
    runner->step(2);
    auto* probe = runner->screenAs<GestureProbe>();
    ASSERT_NE(probe, nullptr);
    const std::string input = GetParam().input;
    // A token is three characters and a space. The test i + 3 <= size lets the last token end the
    // string without a space: "d1l m1l u1l" has 11 characters and is read at 0, 4 and 8.
    for (size_t i = 0; i + 3 <= input.size(); i += 4) {
        const int id = input[i + 1] - '0';
        // The points fall on either side of the probe's limits: x 100 is below 384 and claims, x
        // 600 is not, and y 50 is in the strip that declines touches.
        const eng::Vec2 p = input[i + 2] == 'l'   ? eng::Vec2(100, 500)
                            : input[i + 2] == 'r' ? eng::Vec2(600, 500)
                                                  : eng::Vec2(600, 50);
        switch (input[i]) {
            case 'd': runner->down(id, p); break;
            case 'm': runner->move(id, p); break;
            case 'u': runner->up(id, p); break;
            default: runner->cancel(id, p); break;
        }
        // A frame after each token keeps the events apart, so they are handled in the written
        // order.
        runner->step();
    }
    EXPECT_EQ(probe->calls, GetParam().expected);
    EXPECT_EQ(probe->gestureFinger(), game::GestureOwner::kNone);  // every case ends with no finger down
}

// In the palm case finger 2 lands first and is noted as "down2". Once finger 1 grabs, finger 2's
// move and lift vanish, which leaves "down2 grab1 move1 up1". A finger shut out in this way stays
// out until it lifts, even if the gesture ends sooner.
const FingerCase kFingerCases[] = {
    {"one finger, a gesture", "d1l m1l u1l", "grab1 move1 up1"},
    {"one finger, no gesture", "d1r m1r u1r", "down1 move1 up1"},
    {"two fingers without a gesture both count", "d1r d2r m1r m2r u2r u1r", "down1 down2 move1 move2 up2 up1"},
    {"a finger landing on a held gesture is aside", "d1l d2r m2r m1l u2r u1l", "grab1 aside2 move1 up1"},
    {"a second finger on the gesture's side too", "d1l d2l m2l u2l u1l", "grab1 aside2 up1"},
    {"a palm down first is left out once a gesture starts", "d2r d1l m2r m1l u2r u1l", "down2 grab1 move1 up1"},
    {"the palm stays out after the gesture ends", "d2r d1l u1l m2r u2r", "down2 grab1 up1"},
    {"a cancelled palm reaches nothing", "d2r d1l c2r m1l u1l", "down2 grab1 move1 up1"},
    {"the owner's cancel ends the gesture", "d1l c1l d2l u2l", "grab1 cancel1 grab2 up2"},
    {"after the owner lifts a new finger may start one", "d1l d2r u1l u2r d3l u3l", "grab1 aside2 up1 grab3 up3"},
    {"a declined touch holds nothing", "d1b d2l u2l u1b", "down1 grab2 up2"},
};
INSTANTIATE_TEST_SUITE_P(Sequences, FrameFingers, ::testing::ValuesIn(kFingerCases));

TEST_F(Frame, TwoBackKeysInOneFrameBuildOneLoadingScreen) {
    showProbe();
    runner->runFor(2.1);
    // A loading screen draws two random numbers when it is built; a second one would draw two more.
    eng::Random expected = eng::gameRandom();
    // expected is a copy of the game's generator, so drawing from it leaves the game's own
    // sequence untouched.
    expected.next();
    expected.next();
    // Both keys are queued before the step, so one frame handles them together; a step in between
    // would test something else.
    runner->runner().queueInput({eng::InputEvent::Kind::Back});
    runner->runner().queueInput({eng::InputEvent::Kind::Back});
    runner->step();
    // The values agree only if the game drew exactly two numbers in that frame. A second loading
    // screen would have moved its generator on by four.
    EXPECT_EQ(eng::gameRandom().next(), expected.next());
    runner->step();
    EXPECT_EQ(screenName(), "LoadingScreen");
}

TEST_F(Frame, TheBackKeyDoesNothingWhileTheBackgroundRuns) {
    ProbeScreen* probe = showProbe();
    runner->runFor(2.1);
    // Any running action on the background makes the frame count as busy; a plain delay is enough
    // and changes nothing on the screen.
    probe->background->runAction(eng::DelayTime::create(1.0));
    runner->back();
    runner->step();
    EXPECT_EQ(screenName(), "ProbeScreen");
    // 1.1 s outlasts the 1 s delay, and the same key then works again.
    runner->runFor(1.1);
    runner->back();
    runner->step();
    EXPECT_EQ(screenName(), "LoadingScreen");
}

TEST_F(Frame, FactoriesGiveNothingWhenTheInitialiserFails) {
    launch(99);
    EXPECT_EQ(game::ScreenFrame::createScreen<FailingScreen>(), nullptr);
    // Unlike createScreen, this factory still returns a scene when the screen fails, but an empty
    // one, so a caller cannot tell the failure from a null pointer.
    eng::Scene* scene = game::ScreenFrame::createSceneWith<FailingScreen>();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(Frame, SetParticlePlacesTheStationEffectAtTheCentre) {
    launch(99);
    runner->step();
    eng::Node* parent = runner->screen();
    // A completed station ignores the asked point, even one far off the screen like (-500, 4000),
    // and uses the centre with duration -1. Otherwise the point is kept and the effect lasts 2 s.
    struct Case {
        eng::Vec2 asked;
        bool stationComplete;
        eng::Vec2 placed;
        float duration;
        const char* sound;
    };
    const Case cases[] = {
        {{10, 20}, true, {384, 512}, -1.0f, "Sparkle9.mp3"},   {{-500, 4000}, true, {384, 512}, -1.0f, "Sparkle9.mp3"},
        {{384, 512}, true, {384, 512}, -1.0f, "Sparkle9.mp3"}, {{10, 20}, false, {10, 20}, 2.0f, "Sparkle4.mp3"},
        {{700, 100}, false, {700, 100}, 2.0f, "Sparkle4.mp3"},
    };
    // Effects of earlier cases are still children of the same parent, so the new one is found as
    // the particle system not yet in this list.
    std::vector<eng::ParticleSystem*> seen_;
    for (const Case& c : cases) {
        // Cleared for each case, so that front() below is the sound of this call.
        runner->audio().clearCalls();
        size_t before = parent->getChildrenCount();
        game::setParticle(parent, c.asked, c.stationComplete);
        ASSERT_EQ(parent->getChildrenCount(), before + 1);
        eng::ParticleSystem* effect = nullptr;
        for (eng::Node* child : parent->getChildren()) {
            auto* p = dynamic_cast<eng::ParticleSystem*>(child);
            if (p && std::find(seen_.begin(), seen_.end(), p) == seen_.end()) effect = p;
        }
        ASSERT_NE(effect, nullptr);
        seen_.push_back(effect);
        EXPECT_EQ(effect->getPosition(), c.placed);
        EXPECT_EQ(effect->getLocalZOrder(), 1000);
        EXPECT_FLOAT_EQ(effect->getDuration(), c.duration);
        ASSERT_FALSE(runner->audio().calls().empty());
        EXPECT_EQ(runner->audio().calls().front().file, c.sound);
    }
}

TEST_F(Frame, FeedbackSoundsPlayOnceAtFullGainWhateverTheSwitch) {
    launch(99);
    struct Case {
        void (*play)();
        const char* file;
    };
    const Case cases[] = {{game::TapButton, "Tap Button.mp3"}, {game::TapItem, "Tap Button2.mp3"}};
    // The functions must play in both states: the call is recorded with gain 1 each time, and
    // silence comes from the effects volume of 0 alone.
    for (int music : {1, 0}) {
        game::Music = music;
        eng::audio().setEffectsVolume(static_cast<float>(music));
        for (const Case& c : cases) {
            runner->audio().clearCalls();
            c.play();
            ASSERT_EQ(runner->audio().calls().size(), 1u);
            const eng::AudioCall& call = runner->audio().calls().front();
            EXPECT_EQ(call.op, "playEffect");
            EXPECT_EQ(call.file, c.file);
            EXPECT_FALSE(call.loop);
            EXPECT_FLOAT_EQ(call.pitch, 1.0f);
            EXPECT_FLOAT_EQ(call.pan, 0.0f);
            EXPECT_FLOAT_EQ(call.gain, 1.0f);
            EXPECT_FLOAT_EQ(call.effectsVolume, static_cast<float>(music));  // silent when off
        }
    }
}

TEST_F(Frame, CreateSpriteAddsWithZPositionAndScaleButNoTag) {
    launch(99);
    runner->step();
    eng::Node* parent = runner->screen();
    eng::Sprite* s = game::createSprite(parent, "MS_Play.png", eng::Vec2(12, 34), 7, 0.5f, 2.0f);
    EXPECT_EQ(s->getParent(), parent);
    EXPECT_EQ(s->getLocalZOrder(), 7);
    EXPECT_EQ(s->getPosition(), eng::Vec2(12, 34));
    EXPECT_FLOAT_EQ(s->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(s->getScaleY(), 2.0f);
    // createSprite takes no tag, and the node must keep the default so that a lookup by tag does
    // not find it by chance.
    EXPECT_EQ(s->getTag(), eng::Node::kInvalidTag);
    EXPECT_EQ(s->getFileName(), "MS_Play.png");
}

}  // namespace
