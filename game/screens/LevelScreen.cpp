/*
 * Hangs four boards from the top edge, keeps one in the middle and sends touches to paging, to
 * opening a locked board or to starting a level. State is kept in sprite opacity: the home
 * button's is the input lock for the whole screen, an arrow's says whether there is a page that
 * way, and a badge at kEnabled marks its board as locked. init() sets these from the saved flags,
 * and touches, hints and the back key read them. Changing an opacity here for looks alone
 * therefore changes behaviour.
 */
#include "game/screens/LevelScreen.h"

#include <cstdio>

#include "engine/actions/Actions.h"
#include "game/shell/BridgeClass.h"
#include "game/shell/Feedback.h"
#include "game/shell/GameState.h"

namespace game {

namespace {

// Used for boards and arrows. On an arrow it also switches off paging, since onTouchBegan asks for
// exactly kEnabled; on a board it is looks only.
constexpr uint8_t kDimmed = 150;
constexpr uint8_t kHidden = 0;
constexpr double kSlideSeconds = 0.5;
const char* const kCheckLockKey = "checkLock";

// The cook on the grass: centred between the paging arrows, feet on the grass; it sways from its feet.
// On a wide screen the boards hang down to y 178, so it stands smaller at the bottom edge.
constexpr float kFriendY = 150;
constexpr float kWideFriendY = 24, kWideFriendScale = 0.55f;
constexpr float kFriendSway = 4.0f;  // degrees either way
constexpr double kFriendSwaySeconds = 1.4;

}  // namespace

eng::Scene* LevelScreen::createScene() { return createSceneWith<LevelScreen>(); }

LevelScreen* LevelScreen::create() { return createScreen<LevelScreen>(); }

// Boards wait one full width to either side of the middle. With a 768-wide window and page 2,
// board 1 is at -384, board 2 at 384, and boards 3 and 4 share 1152, so a single page turn brings
// in just one of them.
float LevelScreen::boardX(int level, int page) const {
    float w = winSize().width;
    if (level < page) return w / 2 - w;
    if (level > page) return w + w / 2;
    return w / 2;
}

bool LevelScreen::init() {
    if (!initHead()) return false;
    boardScale = isIphone5 ? 1.0f : 0.8f;
    eng::Size win = winSize();

    background = createSprite(this, "LS_BG.png", centre(), 0, 1.0f, 1.0f);
    const bool wide = win.width > win.height;
    friendOnGrass =
        createSprite(this, "LS_Friend.png",
                     eng::Vec2(win.width / 2, wide ? kWideFriendY : kFriendY - layoutOffsetY / 2), 0, 1.0f, 1.0f);
    // Rotation turns about the anchor, so a point just above the lower edge keeps the feet still
    // while the head swings.
    friendOnGrass->setAnchorPoint(eng::Vec2(0.5f, 0.05f));
    if (wide) friendOnGrass->setScale(kWideFriendScale);
    friendOnGrass->runAction(
        eng::RepeatForever::create(eng::Sequence::create(eng::RotateTo::create(kFriendSwaySeconds, kFriendSway),
                                                         eng::RotateTo::create(kFriendSwaySeconds, -kFriendSway))));
    // A level outside 1 to 4 (only a developer's --level can bring one) shows the nearest board.
    currentPage = whichLevel < 1 ? 1 : (whichLevel > kLevels ? kLevels : whichLevel);

    for (int k = 1; k <= kLevels; ++k) {
        char image[32];
        std::snprintf(image, sizeof image, "LS_Level_%d.png", k);
        eng::Sprite* board =
            createSprite(this, image, eng::Vec2(win.width / 2, win.height + layoutOffsetY), 0, 1.0f, 1.0f);
        levelBoards.emplace_back(board);
        // The anchor near the top makes the board swing as if hung there, and puts that point at
        // the window's top edge plus the layout offset.
        board->setAnchorPoint(eng::Vec2(0.5f, 0.9f));
        board->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::RotateTo::create(2.0, -1.0f, 0.0f), eng::RotateTo::create(2.0, 0.0f, 0.0f))));
        board->setScale(boardScale);
        if (k != currentPage) board->setPositionX(boardX(k, currentPage));

        eng::Size size = board->getContentSize();
        eng::Sprite* badge =
            createSprite(board, "btnVideos.png", eng::Vec2(size.width / 2, size.height / 2 - 150), 0, 1.0f, 1.0f);
        // Every board gets a badge and a cover, even levels 1 and 2 which are not locked here, so
        // that one index serves all three lists.
        videoBadges.emplace_back(badge);
        badge->setOpacity(kHidden);
        eng::Sprite* cover =
            createSprite(board, "LS_Level_Lock.png", eng::Vec2(size.width / 2, size.height / 2), -1, 1.0f, 1.0f);
        cover->setVisible(false);
        lockCovers.emplace_back(cover);
    }
    // Level 3 is index 2. The badge's opacity is what locks the board; the dimming and the cover
    // only show it. checkLock() undoes these same three settings, so a change here needs its match
    // there.
    if (!loadBool(kKeyLevel3Open)) {
        levelBoards[2]->setOpacity(kDimmed);
        videoBadges[2]->setOpacity(kEnabled);
        lockCovers[2]->setVisible(true);
    }
    if (!loadBool(kKeyLevel4Open)) {
        levelBoards[3]->setOpacity(kDimmed);
        videoBadges[3]->setOpacity(kEnabled);
        lockCovers[3]->setVisible(true);
    }

    float arrowY = 200 - layoutOffsetY / 2;
    prevButton = createSprite(this, "LS_Prev.png", eng::Vec2(60, arrowY), 0, 1.0f, 1.0f);
    nextButton = createSprite(this, "LS_Next.png", eng::Vec2(win.width - 60, arrowY), 0, 1.0f, 1.0f);
    homeButton = createSprite(this, "setting_home.png", eng::Vec2(60, win.height - 60 + layoutOffsetY), 0, 1.0f, 1.0f);
    // With pages 1 to 4, only page 1 has nothing before it and only page 4 nothing after it.
    // turnPage() keeps the same rule.
    if (currentPage < 2) prevButton->setOpacity(kDimmed);
    if (currentPage > 3) nextButton->setOpacity(kDimmed);

    logCounter = 0;
    scheduleTouchRegister(0.0f);
    Hints::attach(this, this);
    return true;
}

void LevelScreen::setTouchRegister() {
    registerTouchListener();
    BridgeClass::ShowFullScreenAd();
    registerKeyListener();
}

bool LevelScreen::onTouchBegan(eng::Touch* touch, eng::Event*) {
    convertTouch(touch);
    // One test covers a page slide, a level about to start and the way home, as each sets the home
    // button to kBusy first.
    if (homeButton->getOpacity() != kEnabled) return false;

    if (homeButton->getBoundingBox().containsPoint(touchPoint)) {
        TapButton();
        homeButton->setOpacity(kBusy);
        pulse(homeButton, [] { goTo(kSceneMainMenu); });
        return true;
    }
    if (prevButton->getBoundingBox().containsPoint(touchPoint) && prevButton->getOpacity() == kEnabled) {
        turnPage(-1);
        return true;
    }
    if (nextButton->getBoundingBox().containsPoint(touchPoint) && nextButton->getOpacity() == kEnabled) {
        turnPage(+1);
        return true;
    }
    // The first board hit wins. Boards off the page are centred half a width outside the window,
    // so in practice the middle one is found.
    for (int i = 0; i < kLevels; ++i) {
        if (levelBoards[i]->getBoundingBox().containsPoint(touchPoint)) {
            touchBoard(i);
            break;
        }
    }
    return true;
}

// Looks outward from the current page one step at a time, the left side first. On page 4 with
// levels 3 and 4 locked, distance 1 finds nothing and distance 2 finds level 2, so the hint is the
// previous arrow.
HintStep LevelScreen::nextHint(int) const {
    if (homeButton->getOpacity() != kEnabled) return {};
    auto open = [this](int level) { return videoBadges[level - 1]->getOpacity() != kEnabled; };
    if (open(currentPage)) return {levelBoards[currentPage - 1].get(), HintGesture::Tap, {}};
    for (int d = 1; d < kLevels; ++d) {
        if (currentPage - d >= 1 && open(currentPage - d)) return {prevButton, HintGesture::Tap, {}};
        if (currentPage + d <= kLevels && open(currentPage + d)) return {nextButton, HintGesture::Tap, {}};
    }
    return {};
}

std::vector<eng::Node*> LevelScreen::lockedItemAt(eng::Vec2 point) const {
    if (homeButton->getOpacity() != kEnabled) return {};
    for (eng::Sprite* arrow : {prevButton, nextButton})
        if (arrow->getOpacity() != kEnabled && hits(arrow, point)) return {arrow};
    return {};
}

// Callers have checked that the arrow is enabled, so the new page stays within 1 to 4. The arrow
// opposite is always enabled again, because a page has just been left on that side: going from 1
// to 2 lights the previous arrow, going from 3 to 4 also dims the next one.
void LevelScreen::turnPage(int delta) {
    TapButton();
    homeButton->setOpacity(kBusy);
    // The fade back to 255 is the slide's input lock.
    homeButton->runAction(eng::FadeTo::create(kSlideSeconds, kEnabled));
    eng::Sprite* arrow = delta < 0 ? prevButton : nextButton;
    arrow->runAction(eng::Sequence::create(eng::ScaleTo::create(0.3, 1.1f), eng::ScaleTo::create(0.3, 1.0f)));
    currentPage += delta;
    if (delta < 0) {
        if (currentPage < 2) {
            currentPage = 1;
            prevButton->setOpacity(kDimmed);
        }
        nextButton->setOpacity(kEnabled);
    } else {
        if (currentPage > 3) {
            currentPage = 4;
            nextButton->setOpacity(kDimmed);
        }
        prevButton->setOpacity(kEnabled);
    }
    slideBoards();
}

// Needs currentPage already updated, since boardX() measures from it. All boards get a move, but
// those whose side does not change travel no distance. It lasts as long as the fade in turnPage(),
// so touches return as the boards come to rest.
void LevelScreen::slideBoards() {
    float y = winSize().height + layoutOffsetY;
    for (int k = 1; k <= kLevels; ++k) {
        levelBoards[k - 1]->runAction(eng::MoveTo::create(kSlideSeconds, eng::Vec2(boardX(k, currentPage), y)));
    }
}

void LevelScreen::touchBoard(int index) {
    if (videoBadges[index]->getOpacity() == kEnabled) {
        // Locked: ask for a video and poll for its reward every frame (restarted on each request).
        videoLevelIndex = index;
        // Cleared before the request and again in checkLock() when a reward is seen, so that one
        // reward is not carried over to the next board.
        storeBool(kKeyVideoLoaded, false);
        unschedule(kCheckLockKey);
        schedule([this](float) { checkLock(); }, 0.0f, kCheckLockKey);
        BridgeClass::ShowRewardedVideo();
        return;
    }
    setParticle(this, centre(), false);
    // The level must be set before the scene changes; index 2 starts level 3. The busy mark is not
    // lifted here, which blocks further touches during the 0.6 s dip and until the screen is
    // replaced.
    whichLevel = index + 1;
    homeButton->setOpacity(kBusy);
    TapItem();
    levelBoards[index]->runAction(eng::Sequence::create(eng::ScaleTo::create(0.3, boardScale - 0.1f),
                                                        eng::ScaleTo::create(0.3, boardScale),
                                                        eng::CallFunc::create([] { goTo(kSceneFrying); })));
}

// Opens the board remembered in videoLevelIndex, not the one in the middle, so paging away while
// waiting does no harm to the choice. The flag is stored as well as shown, which keeps the level
// open on later visits. After a reward the poll removes itself.
void LevelScreen::checkLock() {
    if (!BridgeClass::checkVideoLoaded()) return;
    storeBool(kKeyVideoLoaded, false);
    if (videoLevelIndex == 2) {
        storeBool(kKeyLevel3Open, true);
        levelBoards[2]->setOpacity(kEnabled);
        videoBadges[2]->setOpacity(kHidden);
        lockCovers[2]->setVisible(false);
    }
    if (videoLevelIndex == 3) {
        storeBool(kKeyLevel4Open, true);
        levelBoards[3]->setOpacity(kEnabled);
        videoBadges[3]->setOpacity(kHidden);
        lockCovers[3]->setVisible(false);
    }
    unschedule(kCheckLockKey);
}

void LevelScreen::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key != eng::KeyCode::Back) return;
    // The back key obeys the same lock as touches, so it cannot start a second scene change over
    // one under way.
    if (homeButton->getOpacity() != kEnabled) return;
    backKeyTo(kSceneMainMenu);
}

}  // namespace game
