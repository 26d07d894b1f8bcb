// The helping hand: what it points at on every screen and in every state when a child waits, when
// it comes and goes, the answer to a touch on an item that is not usable yet, and that none of it
// changes what the screens do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Assets.h"
#include "engine/render/ImageCodec.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/TestRunner.h"
#include "game/screens/ExitPopup.h"
#include "game/screens/LevelScreen.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameState.h"
#include "game/shell/Hints.h"
#include "game/shell/SceneCodes.h"
#include "game/shell/ScreenFrame.h"
#include "game/stations/EatingView.h"
#include "game/stations/FryRecipeView.h"
#include "tests/game/serving_fixture.h"

namespace {

using eng::Vec2;
using game::HintGesture;
using game::Hints;
using game::HintStep;

std::string fileOf(const eng::Node* node) {
    const auto* sprite = dynamic_cast<const eng::Sprite*>(node);
    return sprite ? sprite->getFileName() : std::string(node ? "?" : "");
}

// What a test can see of an item that the screens' rules define.
struct ItemState {
    Vec2 position;
    float rotation = 0, scaleX = 0, scaleY = 0;
    int tag = 0;
    uint8_t opacity = 0;
    eng::Rect box;
    size_t actions = 0;
    explicit ItemState(const eng::Node* n)
        : position(n->getPosition()),
          rotation(n->getRotation()),
          scaleX(n->getScaleX()),
          scaleY(n->getScaleY()),
          tag(n->getTag()),
          opacity(n->getOpacity()),
          box(n->getBoundingBox()),
          actions(n->getNumberOfRunningActions()) {}
    bool operator==(const ItemState& o) const {
        return position == o.position && rotation == o.rotation && scaleX == o.scaleX && scaleY == o.scaleY &&
               tag == o.tag && opacity == o.opacity && box.origin == o.box.origin &&
               box.size.width == o.box.size.width && box.size.height == o.box.size.height && actions == o.actions;
    }
};

class HintsTest : public ::testing::Test {
protected:
    static constexpr int kFinger = 1;
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override {
        game::resetGameState();
        Hints::setEnabled(true);
    }
    void TearDown() override {
        Hints::setEnabled(true);
        game::resetGameState();
    }

    // Opens a screen as the game does (the loading screen with its code builds it) and runs until it
    // takes touches.
    void open(int code, const std::string& screenClass, int level = 1) {
        game::whichLevel = level;
        game::whichLiquid = 2;
        game::LiquidPercentage = 100;
        runner.launch(new game::GameApp(code));
        ASSERT_TRUE(runner.runUntilScene(screenClass, 20.0));
        for (int i = 0; i < 600 && !frame()->touchListener; ++i) runner.step();
        ASSERT_NE(frame()->touchListener, nullptr);
    }
    game::ScreenFrame* frame() const { return dynamic_cast<game::ScreenFrame*>(runner.screen()); }
    Hints* hints() const { return Hints::of(runner.screen()); }
    bool showing() const { return hints() && hints()->showing(); }
    std::string screenClass() const { return runner.screen() ? runner.screen()->describeClass() : ""; }

    // Runs frame by frame until a showing starts; the idle seconds it started at, or -1.
    // With `on` given, only while that screen runs.
    double untilShowing(double limit, const std::string& on = {}) {
        for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
            if (!on.empty() && screenClass() != on) return -1;
            if (showing()) return hints()->idleSeconds();
            runner.step();
        }
        return -1;
    }
    // Runs until the showing ends; its length in seconds, or -1.
    double untilHidden(double limit) {
        for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
            if (!showing()) return i * kFrame;
            runner.step();
        }
        return -1;
    }

    // Design points: the middle of a node's box, and a point of the screen layer.
    static Vec2 pointOn(const eng::Node* node) {
        const eng::Rect b = node->getBoundingBox();
        const Vec2 middle(b.midX(), b.midY());
        return node->getParent() ? node->getParent()->convertToWorldSpace(middle) : middle;
    }
    Vec2 design(Vec2 layerPoint) const { return runner.screen()->convertToWorldSpace(layerPoint); }

    void down(Vec2 p) {
        runner.down(kFinger, p);
        runner.step();
        hiddenAtTouch = !showing();
    }
    void moveTo(Vec2 from, Vec2 to, int moves) {
        for (int i = 1; i <= moves; ++i) {
            runner.move(kFinger, from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
            runner.step();
        }
    }
    void up(Vec2 p) {
        runner.up(kFinger, p);
        runner.step();
    }
    void tap(Vec2 p) {
        down(p);
        up(p);
    }

    // Does what the hand mimes, as a child copying it would.
    void perform(const HintStep& step) {
        const Vec2 a = pointOn(step.item);
        const Vec2 b = design(step.to);
        switch (step.gesture) {
            case HintGesture::Tap: tap(a); break;
            case HintGesture::Drag:
                down(a);
                moveTo(a, b, 12);
                up(b);
                break;
            case HintGesture::PullDown:
                down(a);
                moveTo(a, b, 4);
                runner.runFor(4.0);  // the lever follows in steps of 0.1 s
                up(b);
                break;
            case HintGesture::Hold:
                down(a);
                runner.runFor(6.0);
                up(a);
                break;
            case HintGesture::Rub: {
                down(a);
                moveTo(a, b, 12);
                const Vec2 swing = design(step.to + Vec2(40, 0)) - b;
                for (int i = 0; i < 160; ++i) {
                    runner.move(kFinger, i % 2 ? b + swing : b - swing);
                    runner.step();
                }
                up(b);
                break;
            }
        }
    }

    // One state of a screen as the hand showed it: the first showing after the child's last touch,
    // the next one 8 s later, and whether the hand was gone in the frame of the next touch.
    struct Row {
        std::string screen, first, firstGesture;
        double firstIdle = -1;
        std::string second, secondGesture;
        double secondIdle = -1;
        bool goneAtTouch = false;
    };

    // Follows the hand on the running screen: waits for it, waits for its next showing, does what
    // that showing mimes; again until the screen is left or `last` was shown.
    std::vector<Row> followTheHand(const std::string& last = {}, int maxRows = 10) {
        std::vector<Row> rows;
        const std::string cls = screenClass();
        while (static_cast<int>(rows.size()) < maxRows && screenClass() == cls) {
            Row row;
            row.screen = cls;
            row.firstIdle = untilShowing(30, cls);
            if (row.firstIdle < 0) break;
            const HintStep first = hints()->shownStep();
            row.first = fileOf(first.item);
            row.firstGesture = game::gestureName(first.gesture);
            untilHidden(5);
            row.secondIdle = untilShowing(15, cls);
            const HintStep second = row.secondIdle >= 0 ? hints()->shownStep() : first;
            row.second = fileOf(second.item);
            row.secondGesture = game::gestureName(second.gesture);
            perform(second);
            row.goneAtTouch = hiddenAtTouch;
            rows.push_back(row);
            if (row.second == last) break;
            runner.runFor(0.1);
        }
        return rows;
    }

    eng::TestRunner runner;
    bool hiddenAtTouch = false;
};

// ---- What the hand shows, screen by screen and state by state ------------------------------------

struct Expected {
    const char* first;
    const char* gesture;
    const char* second;  // the showing 8 s later
};

struct ScreenCase {
    const char* name;
    int code;  // the screen is the one the scene table gives the code
    int level;
    std::vector<Expected> rows;
    const char* last;  // the state where following stops (the table's replay)
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

std::string screenOf(int code) {
    const game::SceneRoute* route = game::routeOf(code);
    return route ? route->screen : "";
}

class HandOnEveryScreen : public HintsTest, public ::testing::WithParamInterface<ScreenCase> {};

// A child who does what the hand shows goes through the whole screen: each state's hand comes after
// 5 s of idle (counted from when the screen takes touches), again 8 s later, and is gone in the
// frame of the next touch.
TEST_P(HandOnEveryScreen, PointsAtTheNextUsableItemInEveryState) {
    const ScreenCase& c = GetParam();
    const std::string screen = screenOf(c.code);
    open(c.code, screen, c.level);
    EXPECT_EQ(frame()->getChildByTag(Hints::kTag), hints());
    const std::vector<Row> rows = followTheHand(c.last ? c.last : "");
    std::string table;
    for (const Row& r : rows) {
        table += r.screen + " | " + r.first + " (" + r.firstGesture + ") at " + std::to_string(r.firstIdle) + " s | " +
                 r.second + " (" + r.secondGesture + ") at " + std::to_string(r.secondIdle) + " s | gone at touch " +
                 (r.goneAtTouch ? "yes" : "no") + "\n";
    }
    std::printf("%s", table.c_str());
    ASSERT_EQ(rows.size(), c.rows.size()) << table;
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("state " + std::to_string(i + 1));
        EXPECT_EQ(rows[i].first, c.rows[i].first);
        EXPECT_EQ(rows[i].firstGesture, c.rows[i].gesture);
        EXPECT_EQ(rows[i].second, c.rows[i].second);
        // 5 s after the last touch at the earliest; an item still on its way may keep it a little longer.
        EXPECT_GE(rows[i].firstIdle, Hints::kIdleSeconds - 1e-6);
        EXPECT_LE(rows[i].firstIdle, Hints::kIdleSeconds + 1.0);
        EXPECT_NEAR(rows[i].secondIdle - rows[i].firstIdle, Hints::kRepeatSeconds, 1.5 * kFrame);
        EXPECT_TRUE(rows[i].goneAtTouch);
    }
    if (!c.last) {
        EXPECT_NE(screenClass(), screen) << "following the hand leaves the screen";
    }
}

const std::vector<ScreenCase>& everyScreen() {
    static const std::vector<ScreenCase> cases = {
        ScreenCase{"MainMenu", 1, 1, {{"MS_Play.png", "tap", "MS_Play.png"}}, nullptr},
        ScreenCase{"LevelSelection", 2, 1, {{"LS_Level_1.png", "tap", "LS_Level_1.png"}}, nullptr},
        ScreenCase{"LevelSelectionOnALockedBoard",
                   2,
                   3,
                   {{"LS_Prev.png", "tap", "LS_Prev.png"}, {"LS_Level_2.png", "tap", "LS_Level_2.png"}},
                   nullptr},
        ScreenCase{"Frying",
                   6,
                   1,
                   {{"OilBottle_1.png", "drag", "OilBottle_1.png"},
                    {"Egg_1.png", "drag", "Egg_1.png"},
                    {"Stove_3.png", "tap", "Stove_3.png"},
                    // While it fries the shakers may go over the pan; fried, the next control.
                    {"Salt_1.png", "drag", "setting_next.png"}},
                   nullptr},
        ScreenCase{"Toaster",
                   7,
                   1,
                   {{"Toaster_Switch.png", "pull down", "Toaster_Switch.png"},
                    {"setting_next.png", "tap", "setting_next.png"}},
                   nullptr},
        ScreenCase{"Drink",
                   8,
                   1,
                   {{"Nozel_0.png", "hold", "Nozel_0.png"}, {"setting_next.png", "tap", "setting_next.png"}},
                   nullptr},
        ScreenCase{"Sandwich",
                   5,
                   3,
                   {{"SW_Tikki_2.png", "drag", "SW_Tikki_2.png"},
                    {"SauceRedSadow.png", "rub", "SauceRedSadow.png"},
                    {"SauceYellowSadow.png", "rub", "SauceYellowSadow.png"},
                    {"SW_Decoration_1.png", "tap", "SW_Decoration_1.png"},
                    {"setting_done.png", "tap", "setting_done.png"},
                    {"setting_next.png", "tap", "setting_next.png"}},
                   nullptr},
        ScreenCase{"HotDog",
                   4,
                   4,
                   {{"HotDog_3.png", "drag", "HotDog_3.png"},
                    {"SauceRedSadow.png", "rub", "SauceRedSadow.png"},
                    {"SauceYellowSadow.png", "rub", "SauceYellowSadow.png"},
                    {"setting_next.png", "tap", "setting_next.png"}},
                   nullptr},
        ScreenCase{"EatingTable",
                   3,
                   1,
                   {{"Plate_1.png", "tap", "Plate_1.png"},
                    {"setting_done.png", "tap", "setting_done.png"},
                    // Bites and the glass take turns.
                    {"Egg_Yough_7.png", "tap", "Glass_1.png"},
                    {"setting_replay.png", "tap", "setting_replay.png"}},
                   "setting_replay.png"}};
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Screens, HandOnEveryScreen, ::testing::ValuesIn(everyScreen()),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// A screen added to the scene table with a hand needs its row above; and the table says truly which
// screens lay a hand over themselves.
TEST_F(HintsTest, EveryScreenOfTheSceneTableWithAHandHasARowAndAHand) {
    for (const game::SceneRoute& r : game::sceneRoutes()) {
        SCOPED_TRACE(r.screen);
        const auto& cases = everyScreen();
        if (r.hints) {
            EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const ScreenCase& c) { return c.code == r.code; }))
                << "the hand's table of screens (everyScreen in tests/game/hints_test.cpp) lacks " << r.screen;
        }
        game::resetGameState();
        eng::TestRunner one;
        one.launch(new game::GameApp(r.code));
        ASSERT_TRUE(one.runUntilScene(r.screen, 20.0));
        EXPECT_EQ(Hints::of(one.screen()) != nullptr, r.hints);
    }
}

// ---- The item stays in sight ------------------------------------------------------------------------

// The pictures as the game draws them, decoded once.
const eng::DecodedImage& picture(const std::string& file) {
    static std::map<std::string, eng::DecodedImage> decoded;
    auto it = decoded.find(file);
    if (it != decoded.end()) return it->second;
    eng::DecodedImage image;
    std::ifstream in(eng::findAsset(file), std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string reason;
    if (bytes.empty() || !eng::decodePng(bytes, image, reason)) image = {};
    return decoded.emplace(file, std::move(image)).first->second;
}

// The alpha of a sprite's picture at a point of its content (design units, origin bottom left); 0
// outside it.
int alphaAt(const eng::DecodedImage& image, eng::Size content, Vec2 p) {
    if (p.x < 0 || p.y < 0 || p.x >= content.width || p.y >= content.height) return 0;
    const int x = std::min(image.width - 1, static_cast<int>(p.x / content.width * static_cast<float>(image.width)));
    const int y =
        std::min(image.height - 1, static_cast<int>((1 - p.y / content.height) * static_cast<float>(image.height)));
    return image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4 + 3];
}

// The share of the item's opaque pixels (every other one each way) that opaque pixels of the hand
// lie over, as both are placed in this frame.
double coveredShare(const eng::Sprite* item, const eng::Sprite* hand) {
    const eng::DecodedImage& itemImage = picture(item->getFileName());
    const eng::DecodedImage& handImage = picture(hand->getFileName());
    if (itemImage.width == 0 || handImage.width == 0) return 1;
    const eng::Size itemSize = item->getContentSize(), handSize = hand->getContentSize();
    const eng::AffineTransform itemToHand = hand->worldToNodeTransform() * item->nodeToWorldTransform();
    int opaque = 0, covered = 0;
    for (int y = 0; y < itemImage.height; y += 2) {
        for (int x = 0; x < itemImage.width; x += 2) {
            const Vec2 p((static_cast<float>(x) + 0.5f) / static_cast<float>(itemImage.width) * itemSize.width,
                         (1 - (static_cast<float>(y) + 0.5f) / static_cast<float>(itemImage.height)) * itemSize.height);
            if (alphaAt(itemImage, itemSize, p) < 128) continue;
            ++opaque;
            if (alphaAt(handImage, handSize, itemToHand.apply(p)) >= 128) ++covered;
        }
    }
    return opaque ? static_cast<double>(covered) / opaque : 1;
}

class ItemInSight : public HintsTest, public ::testing::WithParamInterface<ScreenCase> {};

// In every frame of every showing, in every state of the screen, the hand leaves at least 80 % of
// the item it points at in sight (before, it pointed at the item's middle and hid half of a small
// one: the lever, the menu's play control, the egg).
TEST_P(ItemInSight, TheHandHidesLessThanAFifthOfTheItemInEveryFrame) {
    const ScreenCase& c = GetParam();
    open(c.code, screenOf(c.code), c.level);
    const std::string cls = screenClass();
    std::string worst;
    double worstShare = 0;
    int showings = 0;
    for (int state = 0; state < 10 && screenClass() == cls; ++state) {
        if (untilShowing(30, cls) < 0) break;
        ++showings;
        const HintStep step = hints()->shownStep();
        const auto* item = dynamic_cast<const eng::Sprite*>(step.item);
        ASSERT_NE(item, nullptr);
        for (int frameNo = 0; showing(); ++frameNo) {
            if (hints()->hand()->isVisible() && hints()->hand()->getOpacity() > 0) {
                const double share = coveredShare(item, hints()->hand());
                if (share > worstShare) {
                    worstShare = share;
                    worst = fileOf(item) + " in frame " + std::to_string(frameNo);
                }
            }
            runner.step();
        }
        perform(step);
        if (c.last && fileOf(item) == c.last) break;
        runner.runFor(0.1);
    }
    std::printf("%s: at most %.1f %% hidden (%s)\n", c.name, worstShare * 100, worst.c_str());
    EXPECT_GE(showings, 1);
    EXPECT_LT(worstShare, 0.2) << worst;
}

INSTANTIATE_TEST_SUITE_P(Screens, ItemInSight, ::testing::ValuesIn(everyScreen()),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// ---- Where the hand lies ----------------------------------------------------------------------------

// One item wherever a case puts it (design point), and the hand showing a gesture on it.
class OneItemScreen : public game::ScreenFrame, public game::HintSource {
public:
    static inline Vec2 itemAt{384, 512};
    static inline HintGesture gesture = HintGesture::Tap;
    static inline Vec2 goesTo;  // design point

    static eng::Scene* createScene() { return createSceneWith<OneItemScreen>(); }
    static OneItemScreen* create() { return createScreen<OneItemScreen>(); }
    bool init() {
        if (!initHead()) return false;
        item = eng::Sprite::create("MS_Play.png");
        if (!item) return false;
        addChild(item);
        item->setPosition(convertToNodeSpace(itemAt));
        Hints::attach(this, this);
        scheduleTouchRegister(0);
        return true;
    }
    std::string describeClass() const override { return "OneItemScreen"; }
    HintStep nextHint(int) const override { return {item, gesture, convertToNodeSpace(goesTo)}; }

    eng::Sprite* item = nullptr;
};

struct PlaceCase {
    const char* name;
    Vec2 item;  // design point
    HintGesture gesture;
    Vec2 to;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class HandPlace : public HintsTest, public ::testing::WithParamInterface<PlaceCase> {};

// Where there is no room below the item, or its way leads up, the hand lies beside or above it: the
// whole hand stays on the screen and the item in sight in every frame.
TEST_P(HandPlace, TheWholeHandShowsAndTheItemStaysInSight) {
    const PlaceCase& c = GetParam();
    OneItemScreen::itemAt = c.item;
    OneItemScreen::gesture = c.gesture;
    OneItemScreen::goesTo = c.to;
    runner.launch(new serving_test::StationApp<OneItemScreen>);
    runner.step(2);
    ASSERT_GE(untilShowing(10), 0);
    const auto* item = runner.screenAs<OneItemScreen>()->item;
    const eng::Rect window(0, 0, 768, 1024);
    double worst = 0;
    for (int frameNo = 0; showing(); ++frameNo) {
        const eng::Sprite* hand = hints()->hand();
        worst = std::max(worst, coveredShare(item, hand));
        const eng::Rect box = hand->getBoundingBox();
        for (const Vec2 corner : {box.origin, box.origin + Vec2(box.size.width, box.size.height)}) {
            const Vec2 d = hand->getParent()->convertToWorldSpace(corner);
            EXPECT_TRUE(d.x >= -1 && d.x <= window.maxX() + 1 && d.y >= -1 && d.y <= window.maxY() + 1)
                << "frame " << frameNo << ": a corner of the hand at " << d.x << ", " << d.y;
        }
        runner.step();
    }
    EXPECT_LT(worst, 0.2);
}

INSTANTIATE_TEST_SUITE_P(Places, HandPlace,
                         ::testing::Values(PlaceCase{"TapAtTheBottom", {384, 70}, HintGesture::Tap, {}},
                                           PlaceCase{"TapInTheLowerRightCorner", {700, 70}, HintGesture::Tap, {}},
                                           PlaceCase{"DragUpward", {384, 500}, HintGesture::Drag, {384, 900}},
                                           PlaceCase{"DragToTheRight", {150, 600}, HintGesture::Drag, {600, 640}},
                                           PlaceCase{"DragToTheLeft", {600, 600}, HintGesture::Drag, {150, 560}}),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// ---- Timing ---------------------------------------------------------------------------------------

TEST_F(HintsTest, IdleTimeCountsOnlyWithNoFingerDownAndFromWhenTheScreenTakesTouches) {
    game::whichLevel = 1;
    runner.launch(new game::GameApp(6));
    ASSERT_TRUE(runner.runUntilScene("FryRecipeView", 20.0));
    // Built, not yet taking touches (2 s): the idle clock has not started.
    runner.runFor(1.9);
    ASSERT_NE(hints(), nullptr);
    EXPECT_EQ(frame()->touchListener, nullptr);
    EXPECT_EQ(hints()->idleSeconds(), 0.0);
    runner.runFor(0.2);
    ASSERT_NE(frame()->touchListener, nullptr);

    // A finger held still on the background is a gesture held: no hand, however long.
    const Vec2 bare = design(Vec2(20, 20));
    runner.down(kFinger, bare);
    runner.runFor(12.0);
    EXPECT_FALSE(showing());
    EXPECT_EQ(hints()->idleSeconds(), 0.0);
    runner.up(kFinger, bare);
    runner.step();
    runner.runFor(Hints::kIdleSeconds - 2 * kFrame);
    EXPECT_FALSE(showing());
    runner.runFor(3 * kFrame);
    EXPECT_TRUE(showing());
    EXPECT_EQ(fileOf(hints()->shownStep().item), "OilBottle_1.png");

    // One showing lasts about 3 s, then the hand is gone until 8 s after it came.
    const double shown = untilHidden(5);
    EXPECT_NEAR(shown, Hints::kShowSeconds, 2 * kFrame);
    EXPECT_NEAR(untilShowing(10), Hints::kIdleSeconds + Hints::kRepeatSeconds, 2 * kFrame);
}

TEST_F(HintsTest, TheHandFadesInMimesAndFadesOutAndNeverCoversAnItemsTouch) {
    open(6, "FryRecipeView");
    auto* fry = runner.screenAs<game::FryRecipeView>();
    ASSERT_GE(untilShowing(10), 0);
    eng::Sprite* hand = hints()->hand();
    EXPECT_LT(hand->getOpacity(), 100) << "comes in softly";
    runner.runFor(1.0);
    EXPECT_EQ(hand->getOpacity(), 255);
    // Mid-drag the fingertip is on its way from the bottle down to the pan.
    const Vec2 tip = hints()->fingertip();
    EXPECT_LT(tip.y, fry->oilBottle->getPositionY());
    EXPECT_GT(tip.y, 370.0f);
    runner.runFor(1.85);
    EXPECT_LT(hand->getOpacity(), 100) << "goes softly";

    // A touch on the hand itself reaches the item under it: the bottle is picked up.
    ASSERT_GE(untilShowing(10), 0);
    down(pointOn(fry->oilBottle));
    EXPECT_TRUE(hiddenAtTouch);
    EXPECT_EQ(fry->oilBottle->getTag(), game::kTagHeld);
    up(pointOn(fry->oilBottle));
}

// ---- Locked items ---------------------------------------------------------------------------------

struct LockedCase {
    const char* name;
    int code;
    const char* screen;
    std::function<eng::Node*(eng::Node*)> item;
    const char* hint;  // where the hand goes at once
};

void PrintTo(const LockedCase& c, std::ostream* os) { *os << c.name; }

class LockedItem : public HintsTest, public ::testing::WithParamInterface<LockedCase> {};

// A touch on an item that is not usable yet: it wiggles on a stand-in, one soft sound, the hand at
// once toward the next usable item; the item itself is left exactly as it was.
TEST_P(LockedItem, WigglesWithOneSoftSoundAndTheHandComesAtOnce) {
    const LockedCase& c = GetParam();
    open(c.code, c.screen);
    runner.runFor(0.5);
    eng::Node* item = c.item(runner.screen());
    ASSERT_NE(item, nullptr);
    const ItemState before(item);
    const size_t children = item->getChildrenCount();

    down(pointOn(item));
    ASSERT_FALSE(hints()->wiggling().empty());
    EXPECT_EQ(hints()->wiggling().front().get(), item);
    EXPECT_FALSE(item->isVisible()) << "the stand-in draws it while it wiggles";
    EXPECT_EQ(runner.audio().countPlays(Hints::kWiggleSound), 1);
    ASSERT_TRUE(showing());
    EXPECT_EQ(fileOf(hints()->shownStep().item), c.hint);
    EXPECT_EQ(runner.traceLines("wiggle").size(), 1u);
    runner.runFor(0.2);
    EXPECT_TRUE(ItemState(item) == before) << "mid-wiggle";
    up(pointOn(item));

    // Touched again within 0.5 s: another wiggle, no second sound; later a sound again.
    down(pointOn(item));
    up(pointOn(item));
    EXPECT_EQ(runner.audio().countPlays(Hints::kWiggleSound), 1);
    EXPECT_EQ(runner.traceLines("wiggle").size(), 2u);
    runner.runFor(Hints::kSoundGap);
    down(pointOn(item));
    up(pointOn(item));
    EXPECT_EQ(runner.audio().countPlays(Hints::kWiggleSound), 2);

    runner.runFor(Hints::kWiggleSeconds + 0.1);
    EXPECT_TRUE(hints()->wiggling().empty());
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(ItemState(item) == before);
    EXPECT_EQ(item->getChildrenCount(), children);
    EXPECT_EQ(screenClass(), c.screen);
}

INSTANTIATE_TEST_SUITE_P(
    Items, LockedItem,
    ::testing::Values(
        LockedCase{"EggBeforeTheOil", 6, "FryRecipeView",
                   [](eng::Node* s) { return static_cast<game::FryRecipeView*>(s)->food; }, "OilBottle_1.png"},
        LockedCase{"KnobBeforeTheOil", 6, "FryRecipeView",
                   [](eng::Node* s) { return static_cast<game::FryRecipeView*>(s)->stoveKnob; }, "OilBottle_1.png"},
        LockedCase{"SaltBeforeTheFood", 6, "FryRecipeView",
                   [](eng::Node* s) { return static_cast<game::FryRecipeView*>(s)->saltShaker; }, "OilBottle_1.png"},
        LockedCase{"PepperBeforeTheFood", 6, "FryRecipeView",
                   [](eng::Node* s) { return static_cast<game::FryRecipeView*>(s)->pepperShaker; }, "OilBottle_1.png"},
        LockedCase{"PanBeforeTheFood", 6, "FryRecipeView",
                   [](eng::Node* s) { return static_cast<game::FryRecipeView*>(s)->pan; }, "OilBottle_1.png"},
        LockedCase{"DimmedArrow", 2, "LevelScreen",
                   [](eng::Node* s) { return static_cast<game::LevelScreen*>(s)->prevButton; }, "LS_Level_1.png"},
        LockedCase{"PlateBeforeDone", 3, "EatingView",
                   [](eng::Node* s) { return static_cast<game::EatingView*>(s)->servingPlate; }, "Plate_1.png"},
        LockedCase{"GlassBeforeDone", 3, "EatingView",
                   [](eng::Node* s) { return static_cast<game::EatingView*>(s)->glassBack; }, "Plate_1.png"}),
    [](const ::testing::TestParamInfo<LockedCase>& info) { return std::string(info.param.name); });

// Seen at arm's length on a phone: about 15 degrees each way, three times, over about 0.6 s.
TEST_F(HintsTest, TheWiggleSwingsFifteenDegreesEachWayForSixTenthsOfASecond) {
    open(6, "FryRecipeView");
    runner.runFor(0.5);
    auto* egg = runner.screenAs<game::FryRecipeView>()->food;
    const float rotation = egg->getRotation();
    down(pointOn(egg));
    ASSERT_FALSE(hints()->wiggling().empty());
    float most = 0, least = 0;
    int wideSwings = 0;  // swings past 10 degrees, either way
    float last = 0;
    double lasted = kFrame;  // the frame of the touch
    for (int i = 0; i < 120 && !hints()->wiggling().empty(); ++i) {
        const float deg = hints()->wiggleDegrees();
        most = std::max(most, deg);
        least = std::min(least, deg);
        if (std::fabs(deg) > 10 && (std::fabs(last) <= 10 || (deg > 0) != (last > 0))) ++wideSwings;
        last = deg;
        EXPECT_EQ(egg->getRotation(), rotation) << "the egg itself never turns";
        runner.step();
        if (!hints()->wiggling().empty()) lasted += kFrame;
    }
    runner.up(kFinger, pointOn(egg));
    EXPECT_GE(most, 14.0f);
    EXPECT_LE(most, 15.0f + 1e-3f);
    EXPECT_LE(least, -14.0f);
    EXPECT_GE(least, -15.0f - 1e-3f);
    EXPECT_GE(wideSwings, 4);
    EXPECT_NEAR(lasted, 0.6, 1.5 * kFrame);
    EXPECT_EQ(hints()->wiggleDegrees(), 0.0f);
    EXPECT_TRUE(egg->isVisible());
}

TEST_F(HintsTest, ALockedBoardKeepsItsVideoAndGetsNoWiggle) {
    open(2, "LevelScreen", 3);
    auto* levels = runner.screenAs<game::LevelScreen>();
    tap(pointOn(levels->levelBoards[2].get()));
    EXPECT_TRUE(levels->isScheduled("checkLock")) << "the video was asked for";
    EXPECT_TRUE(hints()->wiggling().empty());
    EXPECT_EQ(runner.audio().countPlays(Hints::kWiggleSound), 0);
}

TEST_F(HintsTest, UsableItemsAndBareBackgroundGetNoWiggle) {
    open(6, "FryRecipeView");
    auto* fry = runner.screenAs<game::FryRecipeView>();
    tap(design(Vec2(20, 20)));
    down(pointOn(fry->oilBottle));
    EXPECT_EQ(fry->oilBottle->getTag(), game::kTagHeld);
    up(pointOn(fry->oilBottle));
    EXPECT_EQ(runner.audio().countPlays(Hints::kWiggleSound), 0);
    EXPECT_TRUE(runner.traceLines("wiggle").empty());
}

TEST_F(HintsTest, TheWiggleSoundFollowsTheSoundSwitch) {
    game::Music = 0;
    open(6, "FryRecipeView");
    runner.runFor(0.5);
    eng::audio().setEffectsVolume(0.0f);  // as the menu's switch leaves it
    tap(pointOn(runner.screenAs<game::FryRecipeView>()->food));
    const auto& calls = runner.audio().calls();
    auto it = std::find_if(calls.begin(), calls.end(), [](const eng::AudioCall& c) {
        return c.op == "playEffect" && c.file == Hints::kWiggleSound;
    });
    ASSERT_NE(it, calls.end());
    EXPECT_EQ(it->effectsVolume, 0.0f);
    const auto sounds = runner.traceLines("sound");
    EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(), [](const std::string& l) {
        return l.find(Hints::kWiggleSound) != std::string::npos;
    })) << "traced as any other sound";
}

// ---- Where the hand never shows -------------------------------------------------------------------

TEST_F(HintsTest, NoHandOnTheSplashAndLoadingScreens) {
    runner.launch(new game::GameApp(0));
    runner.runFor(2.0);
    EXPECT_EQ(screenClass(), "SplashScreen");
    EXPECT_EQ(Hints::of(runner.screen()), nullptr);
    // A code that leads nowhere keeps the loading screen up for good.
    eng::TestRunner loading;
    loading.launch(new game::GameApp(99));
    loading.runFor(20.0);
    EXPECT_EQ(loading.screen()->describeClass(), "LoadingScreen");
    EXPECT_EQ(Hints::of(loading.screen()), nullptr);
    EXPECT_TRUE(loading.traceLines("hint").empty());
}

TEST_F(HintsTest, NoHandWhileTheExitPopupOrAHostOverlayIsShown) {
    open(1, "MainScreen");
    // The second back key shows the exit popup (the first asks for an advertisement).
    runner.back();
    runner.runFor(0.6);
    runner.back();
    ASSERT_NE(frame()->getChildByTag(game::ExitPopup::kTag), nullptr);
    runner.runFor(20.0);
    EXPECT_FALSE(showing());
    EXPECT_TRUE(runner.traceLines("hint").empty());
    runner.runFor(0.6);
    runner.back();  // closes the popup
    ASSERT_EQ(frame()->getChildByTag(game::ExitPopup::kTag), nullptr);
    EXPECT_NEAR(untilShowing(10), Hints::kIdleSeconds, 2 * kFrame);

    // An overlay of the host (a video, a grown-ups' gate) is laid in the host layer.
    eng::Node* overlay = eng::Node::create();
    eng::SceneManager::instance().hostLayer()->addChild(overlay);
    runner.step();
    EXPECT_FALSE(showing()) << "gone at once";
    runner.runFor(20.0);
    EXPECT_FALSE(showing());
    eng::SceneManager::instance().hostLayer()->removeChild(overlay);
    EXPECT_NEAR(untilShowing(10), Hints::kIdleSeconds, 2 * kFrame);
}

TEST_F(HintsTest, TheIdleClockStopsInTheBackground) {
    open(7, "TosterView");
    runner.runFor(3.0);
    const double idle = hints()->idleSeconds();
    runner.background();
    runner.runFor(10.0);
    EXPECT_EQ(hints()->idleSeconds(), idle);
    EXPECT_FALSE(showing());
    runner.foreground();
    EXPECT_NEAR(untilShowing(5), Hints::kIdleSeconds, 2 * kFrame);
}

TEST_F(HintsTest, SwitchedOffTheScreensAreAlone) {
    Hints::setEnabled(false);
    open(6, "FryRecipeView");
    EXPECT_EQ(hints(), nullptr);
    runner.runFor(20.0);
    tap(pointOn(runner.screenAs<game::FryRecipeView>()->food));
    EXPECT_TRUE(runner.traceLines("hint").empty());
    EXPECT_EQ(runner.audio().countPlays(Hints::kWiggleSound), 0);
}

// ---- The screens do the same with and without the hand ---------------------------------------------

// Touches with long waits in between (the hand shows many times) and touches on locked items.
struct Session {
    const char* name;
    int code;
    const char* screen;
    int level;
    std::function<void(eng::TestRunner&, eng::Node*)> play;
};

void PrintTo(const Session& c, std::ostream* os) { *os << c.name; }

Vec2 at(const eng::Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); }

void dragOnto(eng::TestRunner& runner, const eng::Node* n, Vec2 layerTo) {
    runner.drag(at(n), runner.screen()->convertToWorldSpace(layerTo), 12);
}

class HintsChangeNothing : public ::testing::TestWithParam<Session> {
protected:
    void TearDown() override {
        Hints::setEnabled(true);
        game::resetGameState();
    }
};

// The station ends in the same state, node for node, with the same sounds but the wiggle's.
TEST_P(HintsChangeNothing, TheStationEndsTheSameWithAndWithoutTheHand) {
    const Session& c = GetParam();
    auto run = [&](bool on) {
        game::resetGameState();
        Hints::setEnabled(on);
        game::whichLevel = c.level;
        game::whichLiquid = 3;
        game::LiquidPercentage = 80;
        eng::TestRunner runner;
        runner.launch(new game::GameApp(c.code));
        EXPECT_TRUE(runner.runUntilScene(c.screen, 20.0));
        eng::Node* screen = runner.screen();
        c.play(runner, screen);
        if (Hints* h = Hints::of(screen)) screen->removeChild(h, true);
        std::vector<std::string> sounds;
        for (const auto& call : runner.audio().calls())
            if (call.op == "playEffect" && call.file != Hints::kWiggleSound) sounds.push_back(call.file);
        return std::make_tuple(runner.dump(), sounds, runner.audio().countPlays(Hints::kWiggleSound),
                               runner.traceLines("hint").size());
    };
    const auto [withDump, withSounds, withWiggles, withHints] = run(true);
    const auto [aloneDump, aloneSounds, aloneWiggles, aloneHints] = run(false);
    EXPECT_EQ(withDump, aloneDump);
    EXPECT_EQ(withSounds, aloneSounds);
    EXPECT_GE(withWiggles, 2);
    EXPECT_GE(withHints, 4u) << "the hand showed";
    EXPECT_EQ(aloneWiggles, 0);
    EXPECT_EQ(aloneHints, 0u);
}

INSTANTIATE_TEST_SUITE_P(Stations, HintsChangeNothing,
                         ::testing::Values(Session{"Frying", 6, "FryRecipeView", 1,
                                                   [](eng::TestRunner& r, eng::Node* s) {
                                                       auto* fry = static_cast<game::FryRecipeView*>(s);
                                                       r.runFor(14.0);
                                                       r.tap(at(fry->food));
                                                       r.tap(at(fry->pan));
                                                       r.runFor(9.0);
                                                       dragOnto(r, fry->oilBottle, Vec2(386, 370));
                                                       r.runFor(1.0);
                                                       r.tap(at(fry->stoveKnob));
                                                       r.runFor(12.0);
                                                       dragOnto(r, fry->food, Vec2(386, 330));
                                                       r.runFor(15.0);
                                                       r.tap(at(fry->stoveKnob));
                                                       r.runFor(4.0);
                                                       dragOnto(r, fry->saltShaker, Vec2(386, 330));
                                                       r.runFor(14.0);
                                                   }},
                                           Session{"EatingTable", 3, "EatingView", 2,
                                                   [](eng::TestRunner& r, eng::Node* s) {
                                                       auto* table = static_cast<game::EatingView*>(s);
                                                       r.runFor(12.0);
                                                       r.tap(at(table->servingPlate));
                                                       r.runFor(0.2);
                                                       r.tap(at(table->glassFront));
                                                       r.runFor(0.6);
                                                       r.tap(at(table->glassFront));
                                                       r.runFor(9.0);
                                                       r.tap(at(table->doneButton));
                                                       r.runFor(14.0);
                                                       r.tap(at(table->meal));
                                                       r.runFor(9.0);
                                                       r.down(1, at(table->glassFront));
                                                       r.runFor(2.0);
                                                       r.up(1, at(table->glassFront));
                                                       r.runFor(14.0);
                                                   }}),
                         [](const ::testing::TestParamInfo<Session>& info) { return std::string(info.param.name); });

}  // namespace
