// Start-up: design size, stored settings, music, first scene, background and foreground.
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/KeyValueStore.h"
#include "shell_Support.h"

namespace {

using shelltest::Game;

// A portrait game at every window shape: the design and the squeeze stay; only the fit changes.
TEST_F(Game, DesignSizeAndSqueezeArePortraitAtEveryWindowShape) {
    struct Case {
        int w, h;
        eng::Size design;
        float scaleX, scaleY;
    };
    const Case cases[] = {
        {480, 800, {768, 1024}, 1.0f, 0.8f},  // portrait
        {800, 480, {768, 1024}, 1.0f, 0.8f},  // landscape
        {600, 600, {768, 1024}, 1.0f, 0.8f},   {1080, 1081, {768, 1024}, 1.0f, 0.8f},
        {1081, 1080, {768, 1024}, 1.0f, 0.8f}, {540, 1170, {768, 1024}, 1.0f, 0.8f},  // a tall phone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // The game state is global and outlives a runner, so each window shape starts from a fresh
        // one instead of what the last launch left behind.
        game::resetGameState();
        eng::TestRunner::Options options;
        options.windowWidth = c.w;
        options.windowHeight = c.h;
        launchAt(1, "MainScreen", options);
        EXPECT_EQ(eng::SceneManager::instance().getWinSize(), c.design);
        auto* screen = runner->screen();
        // The 0.8 cancels the stretch of the fit: 768x1024 put on a 600x1000 picture scales x by
        // 0.78125 and y by 0.9765625, and 0.9765625 * 0.8 is 0.78125 again, so round things stay
        // round.
        EXPECT_FLOAT_EQ(screen->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(screen->getScaleY(), c.scaleY);
        EXPECT_TRUE(game::isIphone5);
        // This is 1/60 s as the nearest float; the interval is narrowed first so that both sides
        // have the same precision.
        EXPECT_FLOAT_EQ(static_cast<float>(eng::SceneManager::instance().getAnimationInterval()), 0.016666668f);
    }
}

TEST_F(Game, FirstLaunchSeedsTheStoreAndLaterLaunchesOnlyWriteTheAdRatio) {
    shelltest::TempFolder data;
    launch(0, data.options());
    eng::KeyValueStore& store = eng::store();
    EXPECT_TRUE(store.getBool("FirstLaunch"));
    EXPECT_TRUE(store.has("isLevel3_Open"));
    EXPECT_TRUE(store.has("isLevel4_Open"));
    // The default is true, so a missing key would read as true and fail: only a stored false
    // passes.
    EXPECT_FALSE(store.getBool("isLevel3_Open", true));
    EXPECT_FALSE(store.getBool("isLevel4_Open", true));
    EXPECT_FLOAT_EQ(store.getFloat("AdScaleRatio"), 1.0f);
    // Copied now, because the runner that knows the folder is destroyed before the store is
    // edited.
    const std::string folder = runner->dataFolder();

    runner.reset();
    // Level 3 unlocked since, and the ratio changed behind the game's back.
    {
        // The inner scope closes this store before the game opens the same folder again. The 0.25
        // differs from the 1.0 a launch writes, so reading 1.0 later proves a new write, while a
        // true level key proves that seeding, which stores false, was skipped.
        eng::KeyValueStore edit(folder);
        edit.setBool("isLevel3_Open", true);
        edit.setFloat("AdScaleRatio", 0.25f);
        ASSERT_TRUE(edit.flush());
    }
    game::resetGameState();
    launch(0, data.options());
    EXPECT_TRUE(eng::store().getBool("isLevel3_Open")) << "seeding must not run again";
    EXPECT_FLOAT_EQ(eng::store().getFloat("AdScaleRatio"), 1.0f);

    // What is on disk matches at once (every write is flushed).
    eng::KeyValueStore onDisk(folder);
    EXPECT_TRUE(onDisk.getBool("isLevel3_Open"));
    EXPECT_FLOAT_EQ(onDisk.getFloat("AdScaleRatio"), 1.0f);
}

TEST_F(Game, ALaterLaunchDoesNotRewriteTheLevelKeys) {
    shelltest::TempFolder data;
    // A store that says "already seeded" but holds no level keys: a later launch leaves it so.
    {
        eng::KeyValueStore seeded(data.path);
        seeded.setBool("FirstLaunch", true);
        ASSERT_TRUE(seeded.flush());
    }
    launch(0, data.options());
    // has() tells a missing key from one stored as false, which a read with a default could not.
    EXPECT_FALSE(eng::store().has("isLevel3_Open"));
    EXPECT_FALSE(eng::store().has("isLevel4_Open"));
    EXPECT_TRUE(eng::store().has("AdScaleRatio"));
}

TEST_F(Game, LaunchStartsTheMusicAndTheSplashScreen) {
    shelltest::LogCapture logs;
    launch();
    int music = 0;
    // The log also holds other kinds of calls, so only the music starts are picked out. Counting
    // them catches a second start, which the volume check would not show.
    for (const eng::AudioCall& call : runner->audio().calls()) {
        if (call.op == "playMusic") {
            ++music;
            EXPECT_EQ(call.file, "background.mp3");
            EXPECT_TRUE(call.loop);
        }
    }
    EXPECT_EQ(music, 1);
    EXPECT_FLOAT_EQ(runner->audio().getMusicVolume(), 1.0f);
    runner->step();
    EXPECT_EQ(screenName(), "SplashScreen");
    // The splash picture is squeezed vertically only.
    EXPECT_FLOAT_EQ(runner->screen()->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(runner->screen()->getScaleX(), 1.0f);
}

TEST_F(Game, TheModuleEntryWritesOnePlatformLine) {
    shelltest::LogCapture logs;
    // The capture has to exist before this call, since the line is written while appMain() runs.
    // The pointer takes ownership of the returned app.
    std::unique_ptr<game::GameApp> app(game::appMain());
    int lines = 0;
    for (const auto& line : logs.lines) {
        if (!line.platform) continue;
        ++lines;
        EXPECT_EQ(line.tag, "main");
        EXPECT_EQ(line.priority, eng::LogPriority::Debug);
        EXPECT_NE(line.text.find("appMain"), std::string::npos) << line.text;
    }
    // The checks in the loop pass trivially when no platform line was written, so the count is
    // what proves there was one.
    EXPECT_EQ(lines, 1);
}

TEST_F(Game, ContextAttributesAreEightBitColourWithDepthAndStencil) {
    game::GameApp app;
    // Each of the six values differs from the one expected below, so a field that
    // initContextAttributes() left alone would show up.
    eng::Application::setContextAttributes(eng::ContextAttributes{5, 6, 5, 0, 16, 0});
    app.initContextAttributes();
    eng::ContextAttributes a = eng::Application::contextAttributes();
    EXPECT_EQ(a.red, 8);
    EXPECT_EQ(a.green, 8);
    EXPECT_EQ(a.blue, 8);
    EXPECT_EQ(a.alpha, 8);
    EXPECT_EQ(a.depth, 24);
    EXPECT_EQ(a.stencil, 8);
}

TEST_F(Game, SplashIsReplacedAfterTwoSecondsWhateverThePlayerDoes) {
    launch();
    runner->step();
    runner->tap(eng::Vec2(384, 512));
    runner->back();
    // With the frames before it this comes to a little over 1.8 s, still short of the two seconds;
    // the next 0.3 s goes past them.
    runner->runFor(1.8);
    EXPECT_EQ(screenName(), "SplashScreen");
    runner->runFor(0.3);
    EXPECT_EQ(screenName(), "LoadingScreen");
    // Ten seconds leave room for the longest loading time, which is nine.
    EXPECT_TRUE(runner->runUntilScene("MainScreen", 10.0));
}

TEST_F(Game, BackgroundSilencesAndForegroundRestoresOnlyWithSoundOn) {
    struct Case {
        int music;
        float after;
    };
    for (const Case c : {Case{1, 1.0f}, Case{0, 0.0f}}) {
        SCOPED_TRACE(c.music);
        game::resetGameState();
        launchAt(1, "MainScreen");
        // Set after the launch, so that neither the reset nor the start-up can put it back to 1.
        // This one switch decides both the music and the effects volume on return.
        game::Music = c.music;
        runner->background();
        runner->step();
        EXPECT_TRUE(eng::SceneManager::instance().isPaused());
        EXPECT_FLOAT_EQ(runner->audio().getMusicVolume(), 0.0f);
        EXPECT_FLOAT_EQ(runner->audio().getEffectsVolume(), 0.0f);
        // Paused: nothing moves while in the background.
        float before = runner->screen()->getChildren().back()->getScale();
        // Half a second is 30 frames, enough for a running scale action to show if the pause did
        // not hold it.
        runner->runFor(0.5);
        EXPECT_FLOAT_EQ(runner->screen()->getChildren().back()->getScale(), before);

        runner->foreground();
        runner->step();
        EXPECT_FALSE(eng::SceneManager::instance().isPaused());
        EXPECT_FLOAT_EQ(runner->audio().getMusicVolume(), c.after);
        EXPECT_FLOAT_EQ(runner->audio().getEffectsVolume(), c.after);
    }
}

TEST_F(Game, ANewProcessStartsWithSoundOnWhateverTheSwitchWas) {
    launchAt(1, "MainScreen");
    game::Music = 0;
    eng::audio().setMusicVolume(0.0f);
    // The runner goes first, so no scene is left to use the global state when it is reset.
    runner.reset();
    game::resetGameState();  // a new process
    launch();
    EXPECT_EQ(game::Music, 1);
    EXPECT_FLOAT_EQ(runner->audio().getMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(runner->audio().getEffectsVolume(), 1.0f);
}

}  // namespace
