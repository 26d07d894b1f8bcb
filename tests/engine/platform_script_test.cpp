/*
 * Checks the script format and its player against a fake runner. Text goes through Script::parse
 * or Script::load and becomes a list of commands; a ScriptPlayer then works through that list,
 * asked before each frame whether another one is due. The fake runner keeps what every frame
 * received, so the tests can compare exact frame numbers. Times in a script are seconds, turned
 * into frames at 60 per second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/diagnostics/Script.h"
#include "engine/platform/Runner.h"
#include "engine/scene/SceneManager.h"
#include "fuzz_fixtures.h"

namespace {

using eng::InputEvent;
using eng::Script;
using eng::ScriptCommand;
using eng::ScriptPlayer;

// Records what the player does: input per frame, screenshots asked for.
class FakeRunner : public eng::Runner {
public:
    // Adds an entry even when nothing is pending, so frames.size() is also the number of frames
    // run and an empty entry is a frame without input.
    void step() override {
        frames.push_back(pending);
        pending.clear();
    }
    void queueInput(const InputEvent& e) override { pending.push_back(e); }
    bool hasPendingInput() const override { return !pending.empty(); }
    bool saveScreenshot(const std::string& path) override {
        // Tags the path with the frames finished so far: "a.png@4" was asked for after the fourth
        // frame and before a fifth.
        shots.push_back(path + "@" + std::to_string(frames.size()));
        return true;
    }
    std::vector<std::vector<InputEvent>> frames;  // input delivered in each frame
    std::vector<InputEvent> pending;
    std::vector<std::string> shots;
};

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value; after a
// parse error the caller still goes on with whatever s holds.
Script parsed(const std::string& text) {
    Script s;
    std::string error;
    EXPECT_TRUE(Script::parse(text, "test.txt", s, error)) << error;
    return s;
}

// Plays the whole script; returns how it ended.
ScriptPlayer::Next play(const Script& s, FakeRunner& r, int maxFrames = 10000) {
    ScriptPlayer p(s);
    // The cap turns a script that would run forever into a failure instead of a hang.
    for (int i = 0; i < maxFrames; ++i) {
        ScriptPlayer::Next n = p.beforeFrame(r);
        // Returns before step(), so r.frames holds just the frames the player asked for.
        if (n != ScriptPlayer::Next::Frame) return n;
        r.step();
    }
    ADD_FAILURE() << "script did not end";
    return ScriptPlayer::Next::Failed;
}

TEST(PlatformScript, ParsesEveryCommand) {
    const Script s = parsed(
        "# a comment line\n"
        "\n"
        "wait 0.5   # half a second\n"
        "until LevelScreen 3\n"
        "down 1 10.5 20\n"
        "move 1 11 21\n"
        "up 1 12 22\n"
        "cancel 2 0 0\n"
        "back\n"
        "background\n"
        "foreground\n"
        "resize 600 1000\n"
        "screenshot out/shot one.png\n"
        "dump tree.json\n");
    const auto& c = s.commands();
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(c[0].op, ScriptCommand::Op::Wait);
    EXPECT_EQ(c[0].frames, 30);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].op, ScriptCommand::Op::Until);
    EXPECT_EQ(c[1].text, "LevelScreen");
    // The limit is kept in frames too: 3 seconds * 60.
    EXPECT_EQ(c[1].frames, 180);
    const InputEvent::Kind kinds[] = {
        InputEvent::Kind::Down, InputEvent::Kind::Move,       InputEvent::Kind::Up,         InputEvent::Kind::Cancel,
        InputEvent::Kind::Back, InputEvent::Kind::Background, InputEvent::Kind::Foreground, InputEvent::Kind::Resize};
    // The eight input commands sit at indexes 2 to 9, in the order of kinds.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(c[2 + i].op, ScriptCommand::Op::Input) << i;
        EXPECT_EQ(c[2 + i].input.kind, kinds[i]) << i;
    }
    EXPECT_EQ(c[2].input.id, 1);
    EXPECT_FLOAT_EQ(c[2].input.x, 10.5f);
    EXPECT_FLOAT_EQ(c[2].input.y, 20.0f);
    // A resize carries its width in x and its height in y.
    EXPECT_FLOAT_EQ(c[9].input.x, 600.0f);
    EXPECT_FLOAT_EQ(c[9].input.y, 1000.0f);
    EXPECT_EQ(c[10].op, ScriptCommand::Op::Screenshot);
    // The path runs to the end of the line, so the space inside it is kept.
    EXPECT_EQ(c[10].text, "out/shot one.png");
    EXPECT_EQ(c[11].op, ScriptCommand::Op::Dump);
    EXPECT_EQ(c[11].text, "tree.json");
}

TEST(PlatformScript, WaitRoundsToWholeFrames) {
    // Rounds to the nearest frame, a half going up: 0.01 s is 0.6 frames and gives 1, 0.008 s is
    // 0.48 and gives 0, 0.025 s is 1.5 and gives 2.
    const struct {
        const char* t;
        int64_t frames;
    } cases[] = {{"0", 0}, {"1", 60}, {"0.01", 1}, {"0.008", 0}, {"0.025", 2}, {"2.5", 150}};
    for (const auto& c : cases) {
        const Script s = parsed(std::string("wait ") + c.t);
        ASSERT_EQ(s.commands().size(), 1u);
        EXPECT_EQ(s.commands()[0].frames, c.frames) << c.t;
    }
}

TEST(PlatformScript, RefusesMalformedLinesNamingFileLineAndCommand) {
    const struct {
        const char* text;
        const char* named;
    } cases[] = {
        {"jump 1 2", "test.txt:1: unknown command 'jump'"},
        {"wait", "test.txt:1: 'wait'"},
        {"wait soon", "'wait'"},
        {"wait -1", "'wait'"},
        {"wait 1 2", "'wait'"},
        {"\n\nuntil 3", "test.txt:3: 'until'"},
        {"until Screen", "'until'"},
        {"down 0 1", "'down'"},
        {"move x 1 2", "'move'"},
        {"up -1 1 2", "'up'"},
        {"cancel 0 1 2 3", "'cancel'"},
        {"down 0 1e40 2", "'down'"},
        {"back now", "'back'"},
        {"resize 0 800", "'resize'"},
        {"resize 480", "'resize'"},
        {"screenshot", "'screenshot'"},
        {"dump", "'dump'"},
    };
    for (const auto& c : cases) {
        Script s;
        std::string error;
        EXPECT_FALSE(Script::parse(c.text, "test.txt", s, error)) << c.text;
        // Looks for a fragment, so the rest of the message can be reworded without breaking the
        // test.
        EXPECT_NE(error.find(c.named), std::string::npos) << "'" << error << "' should contain " << c.named;
    }
}

// A line of only a vertical tab once passed the trimming and split into no words at all, and the
// first of them was read anyway (a crash).
TEST(PlatformScript, EverySpaceCharacterSeparatesWordsAndBlankLinesAreSkipped) {
    Script s;
    std::string error;
    ASSERT_TRUE(Script::load(fuzzfix::path("script_vertical_tab.txt"), s, error)) << error;
    // A script without commands is valid, not an error.
    EXPECT_TRUE(s.empty());

    ASSERT_TRUE(Script::load(fuzzfix::path("script_form_feed_between_commands.txt"), s, error)) << error;
    ASSERT_EQ(s.commands().size(), 3u);
    EXPECT_EQ(s.commands()[0].frames, 60);
    EXPECT_EQ(s.commands()[1].input.kind, InputEvent::Kind::Back);
    EXPECT_EQ(s.commands()[2].line, 5);  // "wait", a vertical tab, "0.5"
    EXPECT_EQ(s.commands()[2].frames, 30);
}

TEST(PlatformScript, AFolderIsRefusedAsNoFile) {
    Script s;
    std::string error;
    EXPECT_FALSE(Script::load(PP_SOURCE_DIR "/tests", s, error));
    EXPECT_NE(error.find(PP_SOURCE_DIR "/tests"), std::string::npos) << error;
    // The message has to say that the path is a folder, which tells this case from a missing file.
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
}

TEST(PlatformScript, MissingFileIsNamed) {
    Script s;
    std::string error;
    EXPECT_FALSE(Script::load("/nonexistent/script.txt", s, error));
    EXPECT_NE(error.find("/nonexistent/script.txt"), std::string::npos) << error;
}

TEST(PlatformScript, InputBetweenWaitsArrivesInOrderInTheNextFrame) {
    FakeRunner r;
    const Script s = parsed(
        "down 0 1 1\n"
        "wait 0.05\n"  // 3 frames
        "move 0 2 2\n"
        "up 0 3 3\n"
        "back\n"
        "wait 0.0167\n"  // 1 frame
        "screenshot a.png\n");
    EXPECT_EQ(play(s, r), ScriptPlayer::Next::Finished);
    // The down is delivered in frame 1, frames 2 and 3 finish the first wait, and the three events
    // queued after it share frame 4.
    ASSERT_EQ(r.frames.size(), 4u);
    ASSERT_EQ(r.frames[0].size(), 1u);
    EXPECT_EQ(r.frames[0][0].kind, InputEvent::Kind::Down);
    EXPECT_TRUE(r.frames[1].empty());
    EXPECT_TRUE(r.frames[2].empty());
    ASSERT_EQ(r.frames[3].size(), 3u);
    EXPECT_EQ(r.frames[3][0].kind, InputEvent::Kind::Move);
    EXPECT_EQ(r.frames[3][1].kind, InputEvent::Kind::Up);
    EXPECT_FLOAT_EQ(r.frames[3][1].x, 3.0f);
    EXPECT_EQ(r.frames[3][2].kind, InputEvent::Kind::Back);
    EXPECT_EQ(r.shots, std::vector<std::string>{"a.png@4"});
}

TEST(PlatformScript, InputAfterTheLastWaitStillGetsItsFrame) {
    FakeRunner r;
    EXPECT_EQ(play(parsed("wait 0.1\nup 0 5 5\n"), r), ScriptPlayer::Next::Finished);
    // 0.1 s makes 6 frames. The up is queued after them with no wait behind it, and still gets a
    // seventh frame before the script finishes.
    ASSERT_EQ(r.frames.size(), 7u);
    ASSERT_EQ(r.frames[6].size(), 1u);
    EXPECT_EQ(r.frames[6][0].kind, InputEvent::Kind::Up);
}

TEST(PlatformScript, EmptyScriptRunsNoFrame) {
    FakeRunner r;
    EXPECT_EQ(play(parsed("# nothing\n"), r), ScriptPlayer::Next::Finished);
    EXPECT_TRUE(r.frames.empty());
}

TEST(PlatformScript, UntilFailsAfterItsLimitWithNoScreenRunning) {
    // The scene manager is shared by the whole process, so a scene left by another test is dropped
    // first.
    eng::SceneManager::resetInstance();
    FakeRunner r;
    // Driven by hand because play() keeps its player to itself and reason() is needed below.
    ScriptPlayer p(parsed("wait 0.05\nuntil NoSuchScreen 0.5\nwait 1\n"));
    ScriptPlayer::Next n;
    while ((n = p.beforeFrame(r)) == ScriptPlayer::Next::Frame) r.step();
    EXPECT_EQ(n, ScriptPlayer::Next::Failed);
    // Three frames for the wait, then the 30 of the limit; the final wait is not reached.
    EXPECT_EQ(r.frames.size(), 3u + 30u);
    EXPECT_NE(p.reason().find("line 2"), std::string::npos) << p.reason();
    EXPECT_NE(p.reason().find("until NoSuchScreen"), std::string::npos) << p.reason();
}

}  // namespace
