// Runs the demo program (tests/engine/programs) as a separate process on the runner's command line
// and reads back its exit code, messages, trace, dumps and pictures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What one finished run left behind. The exit code and both output streams are copied in when the
// run ends, but the trace stays on disk, so a result is only useful while the fixture that made it
// still has its folder.
struct RunResult {
    // The value -1 means that no normal exit status was obtained; no process can return it, since
    // exit codes range from 0 to 255.
    int code = -1;
    std::string out, err;
    fs::path dir;
    // Opens and reads the file again on each call. Without a trace file the list is empty, so a
    // test must check for that before it calls back() on it.
    std::vector<std::string> trace() const {
        std::ifstream f(dir / "trace.jsonl");
        std::vector<std::string> lines;
        for (std::string l; std::getline(f, l);) lines.push_back(l);
        return lines;
    }
};

// Reads in binary so that pictures can be compared byte for byte. A file that cannot be opened
// gives the same empty string as an empty file.
std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Gives each test a temporary root folder and each run a numbered folder below it, so two runs in
// one test never see each other's traces, dumps or pictures.
class PlatformRun : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, which is why the path is built in a
        // modifiable string and copied to root_ only afterwards.
        std::string pattern = (fs::temp_directory_path() / "platform-run-XXXXXX").string();
        // A fatal failure in SetUp makes GoogleTest skip the test body but still call TearDown,
        // which then finds root_ empty and removes nothing.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        // The overload taking an error code does not throw, so a failed clean-up cannot turn a
        // passed test into a failed one.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Runs the demo in a folder of its own, with `script` as script.txt there (if given).
    RunResult demo(const std::vector<std::string>& args, const std::string& script = "") {
        RunResult r;
        r.dir = root_ / ("run" + std::to_string(++runs_));
        fs::create_directories(r.dir);
        // The stream is a temporary that closes at the end of this statement, so the script is
        // completely on disk before the shell starts the demo.
        if (!script.empty()) std::ofstream(r.dir / "script.txt") << script;
        // The macro must expand to a string literal, because it is joined to its neighbours at
        // compile time. Changing folder first makes relative names in the arguments land in this
        // run's folder; it also means that the demo's own path has to be absolute.
        std::string cmd = "cd '" + r.dir.string() + "' && '" PP_PLATFORM_DEMO "'";
        for (const std::string& a : args) cmd += " '" + a + "'";
        // The redirections belong to the demo alone, and their relative names resolve after the
        // cd, next to the trace.
        cmd += " >out.txt 2>err.txt";
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status, not an exit code: an exit with 2 must be unpacked
        // before it compares equal to 2.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(r.dir / "out.txt");
        r.err = readFile(r.dir / "err.txt");
        return r;
    }
    // Wraps the caller's options: the common ones go in front, the script option at the end. With
    // an empty script no --script is passed, so the caller has to supply another end for the run,
    // such as --seconds.
    RunResult headless(std::vector<std::string> args, const std::string& script = "") {
        args.insert(args.begin(), {"--headless", "--data", ".", "--trace", "trace.jsonl"});
        if (!script.empty()) args.insert(args.end(), {"--script", "script.txt"});
        return demo(args, script);
    }

    fs::path root_;
    // GoogleTest builds a new fixture object for each test, so numbering starts at run1 every
    // time.
    int runs_ = 0;
};

// Time advances 60 frames a second, so wait 0.05 takes 3 frames and moves the script from frame 7
// to frame 10. The later wait 1.0 leads from there to the back key in frame 70. The until line
// holds the script back until the second screen is up, so that going to the background happens on
// that screen.
const char* kScript =
    "# touch the red block, go back, background and return\n"
    "wait 0.1\n"
    "down 0 200 300\n"
    "wait 0.05\n"
    "move 0 220 310\n"
    "up 0 220 310\n"
    "wait 1.0\n"
    "back\n"
    "until DemoSecond 1\n"
    "background\n"
    "wait 0.1\n"
    "foreground\n";

TEST_F(PlatformRun, ScriptedRunWritesTheExpectedTraceLineByLine) {
    const RunResult r = headless({"--renderer", "null"}, kScript);
    ASSERT_EQ(r.code, 0) << r.err;
    // Each t is the frame number divided by 60, rounded to three decimals: frame 7 gives 0.117 and
    // frame 70 gives 1.167. Within a frame the order counts too: music is muted before effects and
    // restored before them.
    const std::vector<std::string> expected = {
        R"({"t":0.000,"frame":0,"ev":"log","text":"launch","tag":"demo","priority":"debug"})",
        R"({"t":0.000,"frame":0,"ev":"log","text":"audio: music file \"demo-music.mp3\" not found; it plays as silence"})",
        R"({"t":0.000,"frame":0,"ev":"music","file":"demo-music.mp3","loop":true})",
        R"({"t":0.017,"frame":1,"ev":"scene","name":"DemoScreen"})",
        // wait 0.1 is frames 1-6: the touch arrives in frame 7
        R"({"t":0.117,"frame":7,"ev":"log","text":"demo: began 0 at 200.0,300.0"})",
        R"({"t":0.117,"frame":7,"ev":"log","text":"audio: sound file \"demo-tap.mp3\" not found; it plays as silence"})",
        R"({"t":0.117,"frame":7,"ev":"sound","file":"demo-tap.mp3","loop":false,"pitch":1,"pan":0,"gain":1,"handle":257})",
        // move and up between the same two waits: one frame, in order
        R"({"t":0.167,"frame":10,"ev":"log","text":"demo: moved 0 to 220.0,310.0"})",
        R"({"t":0.167,"frame":10,"ev":"log","text":"demo: ended 0 at 220.0,310.0"})",
        // the 1 s move started with the scene in frame 1
        R"({"t":1.017,"frame":61,"ev":"log","text":"demo: green arrived"})",
        R"({"t":1.167,"frame":70,"ev":"log","text":"demo: back"})",
        R"({"t":1.183,"frame":71,"ev":"scene","name":"DemoSecond"})",
        R"({"t":1.200,"frame":72,"ev":"volume","music":0,"effects":1})",
        R"({"t":1.200,"frame":72,"ev":"volume","music":0,"effects":0})",
        R"({"t":1.300,"frame":78,"ev":"volume","music":1,"effects":0})",
        R"({"t":1.300,"frame":78,"ev":"volume","music":1,"effects":1})",
        R"({"t":1.300,"frame":78,"ev":"exit","status":0,"reason":"script finished"})",
    };
    // Comparing whole lists also catches extra, missing or reordered lines.
    EXPECT_EQ(r.trace(), expected);
}

TEST_F(PlatformRun, TraceIsTheSameWithAndWithoutPixels) {
    // The extra commands make both runs ask for a picture and a dump at the same point of the
    // script.
    const std::string script = std::string(kScript) + "screenshot end.png\ndump end.json\n";
    const RunResult gl = headless({"--renderer", "gl", "--seed", "7"}, script);
    const RunResult none = headless({"--renderer", "null", "--seed", "7"}, script);
    ASSERT_EQ(gl.code, 0) << gl.err;
    ASSERT_EQ(none.code, 0) << none.err;
    // Two absent traces would compare equal, so one must be shown to have content.
    EXPECT_FALSE(gl.trace().empty());
    EXPECT_EQ(gl.trace(), none.trace());
    EXPECT_EQ(readFile(gl.dir / "end.json"), readFile(none.dir / "end.json"));
    // The skip leaves the test here, after the trace and dump comparisons, so those still count on
    // a machine without GL.
    if (gl.err.find("null renderer") != std::string::npos) GTEST_SKIP() << "no headless GL here: " << gl.err;
    EXPECT_TRUE(fs::exists(gl.dir / "end.png"));
    EXPECT_FALSE(fs::exists(none.dir / "end.png"));
    EXPECT_NE(none.err.find("end.png"), std::string::npos) << none.err;  // says why there is no picture
}

TEST_F(PlatformRun, BadCommandLinesAreRefusedWithExitCode2NamingTheFault) {
    // The last field is text that stderr must contain: the option, the value, or the script's name
    // with its line number, counted from 1.
    const struct {
        std::vector<std::string> args;
        std::string script;
        std::string named;
    } cases[] = {
        {{"--headless", "--seconds", "1", "--bogus"}, "", "--bogus"},
        {{"--headless", "--seed"}, "", "--seed"},
        {{"--headless", "--window", "big"}, "", "--window"},
        {{"--headless", "--renderer", "metal"}, "", "metal"},
        {{"--headless", "--quit-after", "soon"}, "", "--quit-after"},
        {{"--headless"}, "", "--script FILE or --seconds T"},
        {{"--headless", "--script", "missing.txt"}, "", "missing.txt"},
        {{"--headless", "--script", "/"}, "", "cannot read script /: it is a folder"},
        {{"--headless", "--script", "script.txt"}, "wait 1\nwiggle 3\n", "script.txt:2: unknown command 'wiggle'"},
        {{"--headless", "--script", "script.txt"}, "down 0 10\n", "script.txt:1: 'down'"},
        {{"--headless", "--seconds", "1", "--trace", "/nonexistent-dir/t.jsonl"}, "", "/nonexistent-dir/t.jsonl"},
    };
    for (const auto& c : cases) {
        // Calls demo directly, because headless would add options of its own to the faulty command
        // line.
        const RunResult r = demo(c.args, c.script);
        // Code 2 keeps a refused command line apart from code 1, which a run gets when an until
        // times out.
        EXPECT_EQ(r.code, 2) << c.named << "\n" << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << "stderr should name " << c.named << ":\n" << r.err;
        EXPECT_FALSE(fs::exists(r.dir / "settings.xml"));  // refused before anything started
    }
}

TEST_F(PlatformRun, HelpListsProgramOptionsAndExits0) {
    const RunResult r = demo({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* s : {"--headless", "--script FILE", "--renderer gl|null", "--quit-after T", "--poll", "--version"})
        EXPECT_NE(r.out.find(s), std::string::npos) << s << " missing:\n" << r.out;
}

TEST_F(PlatformRun, VersionPrintsTheProgramsNameAndVersionAndExits0) {
    // The demo program hands the engine no identity of its own: the build's default name, no version.
    const RunResult r = demo({"--version"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "pan-and-plate (no version)\n");
    EXPECT_FALSE(fs::exists(r.dir / "settings.xml"));  // nothing started
}

TEST_F(PlatformRun, FailedUntilEndsWithExitCode1) {
    // The wait takes 30 frames and the timeout 15, so the run ends in frame 45, at 45 / 60 = 0.750
    // s. The exit record being last shows that the back command was not carried out.
    const RunResult r = headless({"--renderer", "null"}, "wait 0.5\nuntil DemoSecond 0.25\nback\n");
    EXPECT_EQ(r.code, 1) << r.err;
    ASSERT_FALSE(r.trace().empty());
    EXPECT_EQ(
        r.trace().back(),
        R"({"t":0.750,"frame":45,"ev":"exit","status":1,"reason":"line 2: until DemoSecond timed out after 0.25 s"})");
    EXPECT_NE(r.err.find("until DemoSecond"), std::string::npos) << r.err;
}

TEST_F(PlatformRun, SecondsAndProgramOptionsEndTheRunWhicheverIsFirst) {
    // Half a second is 30 frames and a quarter is 15. The middle cases swap which of script and
    // time limit is shorter; the last lets the program end the run with a status of its own, which
    // must also become the process's exit code.
    const struct {
        std::vector<std::string> args;
        std::string script;
        int code;
        std::string last;
    } cases[] = {
        {{"--seconds", "0.5"}, "", 0, R"({"t":0.500,"frame":30,"ev":"exit","status":0,"reason":"time limit reached"})"},
        {{"--seconds", "0.5"},
         "wait 0.25\n",
         0,
         R"({"t":0.250,"frame":15,"ev":"exit","status":0,"reason":"script finished"})"},
        {{"--seconds", "0.25"},
         "wait 10\n",
         0,
         R"({"t":0.250,"frame":15,"ev":"exit","status":0,"reason":"time limit reached"})"},
        {{"--quit-after", "0.1"},
         "",
         3,
         R"({"t":0.100,"frame":6,"ev":"exit","status":3,"reason":"program ended the run"})"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--renderer", "null"});
        const RunResult r = headless(args, c.script);
        EXPECT_EQ(r.code, c.code) << r.err;
        ASSERT_FALSE(r.trace().empty());
        EXPECT_EQ(r.trace().back(), c.last);
    }
}

TEST_F(PlatformRun, DumpWritesTheRunningTree) {
    const RunResult r =
        headless({"--renderer", "null"}, "wait 1.5\ndump tree.json\nback\nwait 0.05\ndump second.json\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string tree = readFile(r.dir / "tree.json");
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the scene is the root of the dump.
    EXPECT_EQ(tree.rfind(R"({"class":"Scene")", 0), 0u) << tree;
    EXPECT_NE(tree.find(R"({"class":"DemoScreen")"), std::string::npos);
    // The green block has finished its move; the blue one turns 3 degrees a frame,
    // 89 frames since its scene started in frame 1.
    EXPECT_NE(tree.find(R"("file":"green.png","position":[650,900])"), std::string::npos) << tree;
    // The dump is searched as plain text, so field order and number format are part of what is
    // checked.
    EXPECT_NE(tree.find(R"("file":"blue.png","position":[500,700],"anchor":[0.5,0.5],"size":[64,64])"),
              std::string::npos);
    // 89 frames at 3 degrees make 267. The one action left is the turning, which has not ended.
    EXPECT_NE(tree.find(R"("rotation":267,"rotationY":267,"opacity":255,"tag":-1,"z":2,"visible":true,"actions":1)"),
              std::string::npos)
        << tree;
    const std::string second = readFile(r.dir / "second.json");
    EXPECT_NE(second.find(R"({"class":"DemoSecond")"), std::string::npos) << second;
    // The box follows from the other fields: 384 - 0.5 * 200 = 284 and 512 - 0.5 * 200 = 412.
    EXPECT_NE(
        second.find(
            R"("file":"yellow.png","position":[384,512],"anchor":[0.5,0.5],"size":[200,200],"box":[284,412,200,200])"),
        std::string::npos)
        << second;
}

TEST_F(PlatformRun, RepeatedHostPollIsWrittenOnlyWhenItsResultChanges) {
    const RunResult r = headless({"--renderer", "null", "--poll", "--seconds", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> host;
    for (const std::string& l : r.trace())
        if (l.find(R"("ev":"host")") != std::string::npos) host.push_back(l);
    // The run lasts 60 frames, yet only the first result and the change in frame 30 leave a line.
    const std::vector<std::string> expected = {
        R"({"t":0.017,"frame":1,"ev":"host","method":"getAdScaleRatio","argument":null,"found":true,"result":0})",
        R"({"t":0.500,"frame":30,"ev":"host","method":"getAdScaleRatio","argument":null,"found":true,"result":1})",
    };
    EXPECT_EQ(host, expected);
}

TEST_F(PlatformRun, RecordAndScreenshotWritePictures) {
    const RunResult r =
        headless({"--renderer", "gl", "--seconds", "0.3", "--record", "frames", "--screenshot", "last.png"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Must come before the file checks, since the null renderer writes no pictures.
    if (r.err.find("null renderer") != std::string::npos) GTEST_SKIP() << "no headless GL here: " << r.err;
    // 0.3 s is 18 frames, and every sixth is recorded: 6, 12 and 18, but not 5.
    for (const char* f : {"frames/frame_000006.png", "frames/frame_000012.png", "frames/frame_000018.png", "last.png"})
        EXPECT_TRUE(fs::exists(r.dir / f)) << f;
    EXPECT_FALSE(fs::exists(r.dir / "frames/frame_000005.png"));
    // Frame 18 is also the final frame, so the recorded picture and the closing screenshot must
    // have identical bytes.
    EXPECT_EQ(readFile(r.dir / "frames/frame_000018.png"), readFile(r.dir / "last.png"));
    EXPECT_NE(readFile(r.dir / "frames/frame_000006.png"), readFile(r.dir / "last.png"));  // things move
}

}  // namespace
