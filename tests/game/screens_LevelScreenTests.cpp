// Level selection: paging, locked boards, rewarded-video unlocking, starting a level.
#include "engine/actions/Actions.h"
#include "engine/storage/KeyValueStore.h"
#include "game/screens/LevelScreen.h"
#include "shell_Support.h"

namespace {

// Opens the level-selection screen by way of the loading screen, then taps boards, arrows and the
// home control and reads back positions, opacities, stored flags, sounds and the scene name. The
// home control's opacity shows the screen's state: 254 while it is busy and refuses input, 255
// when it is free. Rewards are played by raising host.ratio for a frame after a locked board was
// touched, since the screen polls for it. The levels pointer is set anew by openLevels and is only
// good while that screen lives.
class Levels : public shelltest::Game {
protected:
    game::LevelScreen* openLevels(int whichLevel = 1, eng::TestRunner::Options options = {}) {
        launch(2, options);
        game::whichLevel = whichLevel;  // read when the screen builds, after the loading screen
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function returning void and
        // this one returns the screen.
        EXPECT_TRUE(runner->runUntilScene("LevelScreen", 10.0));
        levels = runner->screenAs<game::LevelScreen>();
        runner->step();  // listeners registered one frame later
        return levels;
    }
    // Levels count from 1 and the arrays from 0, so board(3) is levelBoards[2].
    eng::Sprite* board(int level) const { return levels->levelBoards[level - 1].get(); }
    eng::Sprite* badge(int level) const { return levels->videoBadges[level - 1].get(); }
    void expectPage(int page) {
        EXPECT_EQ(levels->currentPage, page);
        for (int k = 1; k <= 4; ++k) {
            // Boards stand in three places 768 apart: passed ones at -384, the current one at 384,
            // later ones at 1152. On page 2, board 1 is at -384, board 2 at 384, and boards 3 and
            // 4 both at 1152.
            float x = k < page ? -384.0f : (k > page ? 1152.0f : 384.0f);
            EXPECT_FLOAT_EQ(board(k)->getPositionX(), x) << "board " << k;
            EXPECT_FLOAT_EQ(board(k)->getPositionY(), 1154.0f);
        }
        EXPECT_EQ(levels->prevButton->getOpacity(), page == 1 ? 150 : 255);
        EXPECT_EQ(levels->nextButton->getOpacity(), page == 4 ? 150 : 255);
    }
    void turn(eng::Sprite* arrow) {
        tapOn(arrow);
        // Long enough for the slide to end, so the next touch is accepted and the boards are at
        // their final places.
        runner->runFor(0.6);
    }
    game::LevelScreen* levels = nullptr;
};

TEST_F(Levels, ArrivingFromTheMenuShowsBoardOneAndAsksForAnAdvertisement) {
    openLevels(1);
    expectPage(1);
    EXPECT_EQ(host.fullScreenAds, 1);
    EXPECT_FLOAT_EQ(board(1)->getScale(), 1.0f);
    EXPECT_EQ(board(1)->getAnchorPoint(), eng::Vec2(0.5f, 0.9f));
    EXPECT_EQ(levels->homeButton->getPosition(), eng::Vec2(60, 1094));
    EXPECT_EQ(levels->prevButton->getPosition(), eng::Vec2(60, 135));
    EXPECT_EQ(levels->nextButton->getPosition(), eng::Vec2(708, 135));
    // The boards swing.
    runner->runFor(1.0);
    EXPECT_LT(board(1)->getRotationX(), 0.0f);
}

TEST_F(Levels, ArrivingDuringLevelFourShowsBoardFour) {
    openLevels(4);
    expectPage(4);
}

TEST_F(Levels, PagingMovesTheBoardsAndDimsTheArrowAtEachEnd) {
    openLevels(1);
    // Taken as a baseline, so the check after the dimmed arrow compares against it and assumes
    // nothing about earlier sounds.
    int taps = runner->audio().countPlays("Tap Button.mp3");
    turn(levels->prevButton);  // dimmed: nothing
    expectPage(1);
    EXPECT_EQ(runner->audio().countPlays("Tap Button.mp3"), taps);
    for (int page = 2; page <= 4; ++page) {
        turn(levels->nextButton);
        expectPage(page);
    }
    turn(levels->nextButton);  // dimmed at page 4
    expectPage(4);
    turn(levels->prevButton);
    expectPage(3);
    // Two turns in a row, from page 3 by way of 2 to 1.
    turn(levels->prevButton);
    turn(levels->prevButton);
    expectPage(1);
}

TEST_F(Levels, ATouchDuringTheSlideIsRefused) {
    openLevels(1);
    tapOn(levels->nextButton);
    EXPECT_EQ(levels->homeButton->getOpacity(), 254);
    // Still inside the slide, so the arrow, the home control and the back key below are all tried
    // while the screen is busy.
    runner->runFor(0.2);
    tapOn(levels->nextButton);
    tapOn(levels->homeButton);
    runner->back();
    runner->runFor(0.3);
    // Page 2 and not 3: the second touch on the arrow was dropped, not queued until the slide
    // ended.
    expectPage(2);
    EXPECT_EQ(levels->homeButton->getOpacity(), 255);
    EXPECT_EQ(screenName(), "LevelScreen");
    EXPECT_EQ(runner->audio().countPlays("Tap Button.mp3"), 1);
}

TEST_F(Levels, AFreshInstallLocksBoardsThreeAndFour) {
    openLevels(1);
    for (int k = 1; k <= 4; ++k) {
        bool locked = k >= 3;
        EXPECT_EQ(board(k)->getOpacity(), locked ? 150 : 255) << k;
        EXPECT_EQ(badge(k)->getOpacity(), locked ? 255 : 0) << k;
        // As a child of its board, the badge moves along when the boards are paged.
        EXPECT_EQ(badge(k)->getParent(), board(k));
    }
}

TEST_F(Levels, ALockedBoardStandsOnAPaleCoverThatGoesWithTheLock) {
    openLevels(3);
    for (int k = 1; k <= 4; ++k) {
        const eng::Sprite* cover = levels->lockCovers[k - 1].get();
        EXPECT_EQ(cover->getParent(), board(k)) << k;
        // A negative order puts a child behind its own parent.
        EXPECT_LT(cover->getLocalZOrder(), 0) << k << ": the cover draws behind its board";
        EXPECT_EQ(cover->getContentSize(), board(k)->getContentSize()) << k;
        EXPECT_EQ(cover->isVisible(), k >= 3) << k;
    }
    // Touching the locked board asks for the video and starts the polling, so this must come
    // before the ratio is raised.
    tapOn(board(3));
    host.ratio = 1.0f;
    runner->step();
    // Lowered again at once, so that this one reward cannot be read a second time.
    host.ratio = 0.0f;
    EXPECT_FALSE(levels->lockCovers[2]->isVisible());
    EXPECT_TRUE(levels->lockCovers[3]->isVisible());
}

TEST_F(Levels, TheCookOnTheGrassStandsClearOfTheBoardsAndControlsOnTallAndWideScreens) {
    // Two tall windows and one wide one. Each pass launches the game afresh and replaces the
    // levels pointer.
    for (auto [width, height] : {std::pair{480, 800}, std::pair{720, 1600}, std::pair{800, 480}}) {
        eng::TestRunner::Options options;
        options.windowWidth = width;
        options.windowHeight = height;
        openLevels(1, options);
        const eng::Rect box = levels->friendOnGrass->getBoundingBox();
        // Only board 1 is compared, because on page 1 the others wait off to the side.
        for (const eng::Sprite* control : {levels->prevButton, levels->nextButton, levels->homeButton, board(1)})
            EXPECT_FALSE(box.intersects(control->getBoundingBox()))
                << width << "x" << height << ": the cook overlaps " << shelltest::fileOf(control);
        // Its feet are on the screen: the layer shows y from -128 (squeezed, tall) or 0 (wide) up.
        EXPECT_GE(levels->convertToWorldSpace(box.origin).y, 0.0f) << width << "x" << height;
    }
}

TEST_F(Levels, TheCookOnTheGrassSwaysAndTakesNoTouch) {
    openLevels(1);
    const eng::Sprite* cook = levels->friendOnGrass;
    ASSERT_NE(cook, nullptr);
    runner->runFor(1.0);
    EXPECT_NE(cook->getRotation(), 0.0f);
    tapOn(cook);
    runner->runFor(1.0);
    EXPECT_EQ(screenName(), "LevelScreen");
    // 255 means that the touch did not even make the screen busy. The counts below rule out a
    // video request or a tap sound.
    EXPECT_EQ(levels->homeButton->getOpacity(), 255);
    EXPECT_EQ(host.rewardedVideos, 0);
    EXPECT_EQ(runner->audio().countPlays("Tap Button.mp3"), 0);
    EXPECT_EQ(runner->audio().countPlays("Tap Button2.mp3"), 0);
}

TEST_F(Levels, BoardThreesRewardOpensItButOnlyAFurtherTouchStartsIt) {
    openLevels(3);
    tapOn(board(3));
    EXPECT_EQ(host.rewardedVideos, 1);
    EXPECT_TRUE(eng::store().has("isVideoLoaded"));
    // The fallback is true, so this passes only if false was really stored. The has() check above
    // rules out a missing key.
    EXPECT_FALSE(eng::store().getBool("isVideoLoaded", true));
    EXPECT_EQ(runner->audio().countPlays("Tap Button2.mp3"), 0);  // no sound for a locked board
    runner->runFor(2.0);                                          // no reward yet: still locked, still polling
    EXPECT_EQ(badge(3)->getOpacity(), 255);
    EXPECT_TRUE(levels->isScheduled("checkLock"));

    host.ratio = 1.0f;
    // One frame is enough for the scheduled check to see the ratio and open the board.
    runner->step();
    host.ratio = 0.0f;
    EXPECT_EQ(board(3)->getOpacity(), 255);
    EXPECT_EQ(badge(3)->getOpacity(), 0);
    EXPECT_TRUE(eng::store().getBool("isLevel3_Open"));
    EXPECT_FALSE(eng::store().getBool("isLevel4_Open"));
    EXPECT_FALSE(levels->isScheduled("checkLock"));
    // Time for a level start to show itself if the reward alone had triggered one.
    runner->runFor(1.0);
    EXPECT_EQ(screenName(), "LevelScreen");

    tapOn(board(3));
    EXPECT_EQ(game::whichLevel, 3);
    // Still one video: the second touch found the board open and started the level without asking
    // again.
    EXPECT_EQ(host.rewardedVideos, 1);
    EXPECT_TRUE(runner->runUntilScene("FryRecipeView", 10.0));
}

TEST_F(Levels, TheRewardAfterPagingToBoardFourOpensLevelFourOnly) {
    openLevels(3);
    tapOn(board(3));
    turn(levels->nextButton);
    tapOn(board(4));
    EXPECT_EQ(host.rewardedVideos, 2);
    // Counted from 0, so 3 means board 4. The later touch replaced board 3 as the one waiting for
    // the reward.
    EXPECT_EQ(levels->videoLevelIndex, 3);
    // Above one half, so it counts as a reward although it is short of 1.
    host.ratio = 0.75f;
    runner->step();
    host.ratio = 0.0f;
    EXPECT_EQ(badge(4)->getOpacity(), 0);
    EXPECT_EQ(badge(3)->getOpacity(), 255);
    EXPECT_EQ(board(3)->getOpacity(), 150);
    EXPECT_TRUE(eng::store().getBool("isLevel4_Open"));
    EXPECT_FALSE(eng::store().getBool("isLevel3_Open"));
}

TEST_F(Levels, AHostRatioOfOneHalfIsNoReward) {
    openLevels(3);
    tapOn(board(3));
    host.ratio = 0.5f;
    // Many polls at exactly 0.5, so the refusal does not hang on a single frame. The limit itself
    // is excluded.
    runner->runFor(0.5);
    EXPECT_EQ(badge(3)->getOpacity(), 255);
    EXPECT_FALSE(eng::store().getBool("isLevel3_Open"));
}

TEST_F(Levels, UnlockedLevelsStayOpenAfterARestart) {
    // Both launches use this folder, so the store's contents carry over from the first to the
    // second.
    shelltest::TempFolder data;
    openLevels(4, data.options());
    tapOn(board(4));
    host.ratio = 1.0f;
    runner->step();
    host.ratio = 0.0f;
    ASSERT_EQ(badge(4)->getOpacity(), 0);
    runner.reset();  // the process ends
    // Resets the game's globals as a new process would, so the open board can only come from the
    // stored flag.
    game::resetGameState();
    openLevels(4, data.options());
    EXPECT_EQ(board(4)->getOpacity(), 255);
    EXPECT_EQ(badge(4)->getOpacity(), 0);
    EXPECT_EQ(badge(3)->getOpacity(), 255);
}

TEST_F(Levels, EveryLevelStartsAtTheFryingStation) {
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        shelltest::TempFolder data;
        {
            // The inner block ends the seeding store's life before the game opens the same folder,
            // and the flush inside it has put the flags on disk by then.
            eng::KeyValueStore seeded(data.path);
            seeded.setBool("FirstLaunch", true);
            seeded.setBool("isLevel3_Open", true);
            seeded.setBool("isLevel4_Open", true);
            ASSERT_TRUE(seeded.flush());
        }
        game::resetGameState();
        openLevels(level, data.options());
        tapOn(board(level));
        EXPECT_EQ(game::whichLevel, level);
        EXPECT_EQ(levels->homeButton->getOpacity(), 254);
        EXPECT_EQ(runner->audio().countPlays("Tap Button2.mp3"), 1);
        EXPECT_EQ(runner->audio().countPlays("Sparkle4.mp3"), 1);
        runner->runFor(0.5);
        EXPECT_EQ(screenName(), "LevelScreen");
        // The level starts after a delay: the screen is still up 0.5 s after the touch and gives
        // way within the next 0.3 s.
        ASSERT_TRUE(runner->runUntilScene("LoadingScreen", 0.3));
        EXPECT_TRUE(runner->runUntilScene("FryRecipeView", 10.0));
        EXPECT_EQ(game::whichLevel, level);
        // Ends the run before the folder, which is local to this pass, goes out of scope.
        runner.reset();
    }
}

TEST_F(Levels, HomeAndTheBackKeyLeadToTheMenu) {
    openLevels(1);
    tapOn(levels->homeButton);
    EXPECT_EQ(levels->homeButton->getOpacity(), 254);
    runner->back();  // busy: ignored
    runner->runFor(0.5);
    EXPECT_EQ(screenName(), "LevelScreen");
    EXPECT_TRUE(runner->runUntilScene("MainScreen", 10.0));

    openLevels(2);
    runner->back();
    // From a free screen the back key leaves within one frame, unlike the home control, which
    // waits more than 0.5 s.
    runner->step();
    EXPECT_EQ(screenName(), "LoadingScreen");
    EXPECT_TRUE(runner->runUntilScene("MainScreen", 10.0));
}

TEST_F(Levels, ABackKeyWhileTheBackgroundRunsIsIgnored) {
    openLevels(1);
    // The delay changes nothing on screen. It only gives the background a running action, which is
    // what makes the screen refuse the back key.
    levels->background->runAction(eng::DelayTime::create(1.0));
    runner->back();
    runner->step();
    EXPECT_EQ(screenName(), "LevelScreen");
}

}  // namespace
