/*
 * Runs the demo program under TestRunner and checks what a test can see of it: trace lines, frame
 * counts, recorded audio, the tree dump and pixels. Input goes in through the runner, the demo's
 * listeners log it, and the log events come back out of the trace with their frame numbers. The
 * fixture has already run frame 1 when a test body continues, so the first input lands in frame 2.
 * The later tests build their own runners to check options and the state left between runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Random.h"
#include "engine/platform/Runner.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/testing/TestRunner.h"
#include "programs/DemoApp.h"

namespace {

// The demo's log lines ("demo: ...") with their frame, as "FRAME text".
std::vector<std::string> demoLines(const eng::TestRunner& r) {
    // Cuts the text out of the raw JSON by position: a log event of frame 2 with the text "demo:
    // began 0 at 200.0,300.0" becomes "2 began 0 at 200.0,300.0". This works while the demo's
    // messages contain no quotes, since the next quote is taken as the end.
    std::vector<std::string> out;
    for (const std::string& l : r.traceLines("log")) {
        const size_t text = l.find("\"text\":\"demo: ");
        if (text == std::string::npos) continue;
        // Skips the 8 characters of the key, so f points at the first digit; the number ends at
        // the next comma.
        const size_t f = l.find("\"frame\":") + 8;
        const std::string frame = l.substr(f, l.find(',', f) - f);
        const size_t start = text + 14;  // after "text":"demo:
        out.push_back(frame + " " + l.substr(start, l.find('"', start) - start));
    }
    return out;
}

class PlatformTestRunner : public ::testing::Test {
protected:
    // Includes one step because the first screen starts running in the first frame; without it
    // screen() would have nothing to show for the tests that use it at once.
    void launch(eng::TestRunner::Options o = {}) {
        runner = std::make_unique<eng::TestRunner>(o);
        runner->launch(new demo::DemoApp());
        runner->step();
    }
    std::unique_ptr<eng::TestRunner> runner;
};

TEST_F(PlatformTestRunner, LaunchRunsTheFirstScreenInTheFirstFrame) {
    launch();
    EXPECT_EQ(runner->frames(), 1u);
    ASSERT_NE(runner->screenAs<demo::DemoScreen>(), nullptr);
    // The time is the frame number over 60, to three decimals: 1/60 gives 0.017.
    const std::vector<std::string> expected = {R"({"t":0.017,"frame":1,"ev":"scene","name":"DemoScreen"})"};
    EXPECT_EQ(runner->traceLines("scene"), expected);
    EXPECT_EQ(runner->traceLines("music").size(), 1u);
    EXPECT_EQ(eng::activeRunner(), &runner->runner());
}

TEST_F(PlatformTestRunner, TapDeliversDownAndUpAtTheDesignPointInConsecutiveFrames) {
    launch();
    runner->tap({200, 300});
    const std::vector<std::string> expected = {"2 began 0 at 200.0,300.0", "3 ended 0 at 200.0,300.0"};
    EXPECT_EQ(demoLines(*runner), expected);
    // The demo plays its sound on touch began only, so a down and an up make one play.
    EXPECT_EQ(runner->audio().countPlays("demo-tap.mp3"), 1);
    EXPECT_EQ(runner->frames(), 3u);
}

TEST_F(PlatformTestRunner, DragMovesAlongTheLineOneFrameEach) {
    launch();
    // Four moves split the way into steps of (100, 200). The down takes frame 2, the moves frames
    // 3 to 6, and the up frame 7 at the end point.
    runner->drag({100, 100}, {500, 900}, 4);
    const std::vector<std::string> expected = {
        "2 began 0 at 100.0,100.0", "3 moved 0 to 200.0,300.0", "4 moved 0 to 300.0,500.0",
        "5 moved 0 to 400.0,700.0", "6 moved 0 to 500.0,900.0", "7 ended 0 at 500.0,900.0",
    };
    EXPECT_EQ(demoLines(*runner), expected);
}

TEST_F(PlatformTestRunner, FingersOfOneFrameArriveInOrder) {
    launch();
    // down() and cancel() only queue, so one step delivers all three; finger 2 stays ahead of
    // finger 1 because order follows the calls, not the ids.
    runner->down(2, {10, 20});
    runner->down(1, {30, 40});
    runner->cancel(2, {10, 20});
    runner->step();
    const std::vector<std::string> expected = {"2 began 2 at 10.0,20.0", "2 began 1 at 30.0,40.0", "2 cancelled 2"};
    EXPECT_EQ(demoLines(*runner), expected);
}

TEST_F(PlatformTestRunner, BackReplacesTheSceneInTheNextFrame) {
    launch();
    runner->back();
    EXPECT_EQ(runner->screenAs<demo::DemoSecond>(), nullptr);  // asked for, not yet running
    // back() has used frame 2, and a limit of 1/60 s allows one more frame, the one in which the
    // new scene takes over.
    EXPECT_TRUE(runner->runUntilScene("DemoSecond", 1.0 / 60));
    EXPECT_EQ(runner->frames(), 3u);
    ASSERT_EQ(runner->traceLines("scene").size(), 2u);
    EXPECT_EQ(runner->traceLines("scene")[1], R"({"t":0.050,"frame":3,"ev":"scene","name":"DemoSecond"})");
}

TEST_F(PlatformTestRunner, RunUntilSceneGivesUpAfterItsLimit) {
    launch();
    EXPECT_FALSE(runner->runUntilScene("Nowhere", 0.5));
    EXPECT_EQ(runner->frames(), 1u + 30u);
    // With the scene already running, a limit of zero succeeds and runs no frame.
    EXPECT_TRUE(runner->runUntilScene("DemoScreen", 0));
    EXPECT_EQ(runner->frames(), 31u);
}

TEST_F(PlatformTestRunner, BackgroundPausesAndForegroundResumesOnce) {
    launch();
    // Blue has the highest z order, 2, and so comes last among the children although green was
    // added after it.
    eng::Node* blue = runner->screen()->getChildren().back();
    runner->background();
    runner->background();  // already there: not news to the application
    EXPECT_TRUE(eng::SceneManager::instance().isPaused());
    const float angle = blue->getRotation();
    // Unpaused, this second would turn the block by 180 degrees, as it makes a full turn in 2
    // seconds.
    runner->runFor(1.0);
    EXPECT_EQ(blue->getRotation(), angle);
    EXPECT_EQ(runner->audio().getMusicVolume(), 0.0f);
    runner->foreground();
    EXPECT_FALSE(eng::SceneManager::instance().isPaused());
    // Resuming alone moves nothing; the actions need a frame to advance.
    runner->step();
    EXPECT_NE(blue->getRotation(), angle);
    EXPECT_EQ(runner->audio().getEffectsVolume(), 1.0f);
    EXPECT_EQ(runner->traceLines("volume").size(), 4u);  // two for each change, none for the repeat
}

TEST_F(PlatformTestRunner, ResizeKeepsDesignPointsWhereTheyAre) {
    launch();
    runner->resize(600, 1000);
    EXPECT_EQ(eng::SceneManager::instance().getFrameSize(), eng::Size(600, 1000));
    EXPECT_EQ(eng::SceneManager::instance().getWinSize(), eng::Size(768, 1024));
    // The centre of the design area, pixel (300, 500) of the new window. The resize took frame 2,
    // so the touch begins in frame 3.
    runner->tap({384, 512});
    ASSERT_EQ(demoLines(*runner).size(), 2u);
    EXPECT_EQ(demoLines(*runner)[0], "3 began 0 at 384.0,512.0");
}

TEST_F(PlatformTestRunner, DumpDescribesTheTree) {
    launch();
    const std::string d = runner->dump();
    // rfind with position 0 tests for a prefix: the dump has to start at the scene.
    EXPECT_EQ(d.rfind(R"({"class":"Scene")", 0), 0u) << d;
    // The box follows from position, size and centred anchor: 200 - 120/2 = 140 and 300 - 80/2 =
    // 260.
    EXPECT_NE(d.find(R"({"class":"DemoScreen")"), std::string::npos) << d;
    EXPECT_NE(d.find(R"({"class":"Sprite","file":"red.png","position":[200,300],"anchor":[0.5,0.5],)"
                     R"("size":[120,80],"box":[140,260,120,80],"scale":[1,1],"rotation":0,"rotationY":0,)"
                     R"("opacity":255,"tag":7,"z":1,"visible":true,"actions":0,"children":[]})"),
              std::string::npos)
        << d;
    // The spinning block has its action counted.
    EXPECT_NE(d.find(R"("file":"blue.png")"), std::string::npos);
    EXPECT_NE(d.find(R"("z":2,"visible":true,"actions":1)"), std::string::npos) << d;
}

TEST(PlatformTestRunnerState, EachRunnerStartsCleanWithItsOwnStore) {
    // Declared outside the block because both values are compared after the first runner is gone.
    std::string firstFolder;
    uint32_t firstDraw = 0;
    {
        eng::TestRunner r;
        firstFolder = r.dataFolder();
        ASSERT_TRUE(std::filesystem::is_directory(firstFolder));
        r.launch(new demo::DemoApp());
        r.runFor(0.5);
        eng::store().setBool("FirstLaunch", true);
        EXPECT_TRUE(eng::store().flush());
        EXPECT_EQ(std::filesystem::path(eng::store().filePath()).parent_path(), std::filesystem::path(firstFolder));
        firstDraw = eng::gameRandom().next();
        // Ending the run takes effect through a frame, so a step comes before ended() is checked.
        eng::SceneManager::instance().end();
        r.step();
        EXPECT_TRUE(r.ended());
    }
    // The runner removes its data folder when it is destroyed.
    EXPECT_FALSE(std::filesystem::exists(firstFolder));

    eng::TestRunner::Options o;
    o.seed = 1;
    eng::TestRunner r(o);
    EXPECT_NE(r.dataFolder(), firstFolder);
    EXPECT_FALSE(eng::store().has("FirstLaunch"));
    EXPECT_EQ(eng::SceneManager::instance().frame(), 0u);
    EXPECT_EQ(eng::SceneManager::instance().getRunningScene(), nullptr);
    EXPECT_TRUE(r.traceLines().empty());
    EXPECT_FALSE(r.ended());
    // Holds only while the default seed is 1 and the demo itself draws nothing from gameRandom()
    // in its half second.
    EXPECT_EQ(eng::gameRandom().next(), firstDraw);  // the same seed again
}

TEST(PlatformTestRunnerState, GLFramesHaveTheScenesPixels) {
    eng::TestRunner::Options o;
    o.gl = true;
    eng::TestRunner r(o);
    // Asking for GL is not enough; where no context can be had the test is skipped, not failed.
    if (!r.rendering()) GTEST_SKIP() << "no headless GL on this machine";
    r.launch(new demo::DemoApp());
    r.step();
    const std::string path = (std::filesystem::path(r.dataFolder()) / "shot.png").string();
    ASSERT_TRUE(r.screenshot(path));
    EXPECT_TRUE(std::filesystem::exists(path));

    int w = 0, h = 0;
    const std::vector<uint8_t> px = eng::currentRenderer()->readFrame(w, h);
    ASSERT_EQ(w, 480);
    ASSERT_EQ(h, 800);
    // Rows top first; design (200, 300) of 768 x 1024 is pixel (125, 566); (400, 500) is empty.
    auto at = [&](int x, int y) {
        // Four bytes per pixel, row after row: pixel (x, y) starts at (y * w + x) * 4.
        return eng::Color4B{px[(y * w + x) * 4], px[(y * w + x) * 4 + 1], px[(y * w + x) * 4 + 2],
                            px[(y * w + x) * 4 + 3]};
    };
    // Design y points up and rows count down: 300 * 800 / 1024 is about 234 from the bottom, row
    // 566 from the top. The block is opaque, so its colour comes back unchanged.
    EXPECT_EQ(at(125, 566), (eng::Color4B{220, 40, 40, 255}));
    EXPECT_EQ(at(250, 409), (eng::Color4B{0, 0, 0, 255}));
}

TEST(PlatformTestRunnerState, NullRendererTakesNoScreenshot) {
    eng::TestRunner r;
    r.launch(new demo::DemoApp());
    r.step();
    EXPECT_FALSE(r.rendering());
    const std::string path = (std::filesystem::path(r.dataFolder()) / "shot.png").string();
    EXPECT_FALSE(r.screenshot(path));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
