/*
 * Runs argument lists through eng::CommandLine and checks the RunOptions it fills in, the error
 * text of a refusal and the help text. Arguments take one path: a list of strings becomes an
 * argc/argv pair in Argv, and the parse helper hands that pair to the parser. Tables hold the
 * refusals and the limits, with a fresh parser and fresh options for each row. One test works on
 * real files in a temporary folder, because paths are judged while parsing.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/diagnostics/CommandLine.h"

namespace {

// Owns the argument strings and the pointers to them that a main-style parser takes. The pointers
// lead into args, so args must not change once they are collected, and a copied Argv would still
// point into the strings of its source. The array has no closing null pointer: argc alone bounds
// it.
struct Argv {
    explicit Argv(std::vector<std::string> a) : args(std::move(a)) {
        // The program name goes in before any pointer is taken: inserting at the front moves the
        // strings, and a short string may keep its characters inside the object that moves.
        args.insert(args.begin(), "prog");
        for (auto& s : args) ptrs.push_back(s.data());
    }
    int argc() { return static_cast<int>(ptrs.size()); }
    char** argv() { return ptrs.data(); }
    std::vector<std::string> args;
    std::vector<char*> ptrs;
};

// The Argv lives only for this call, so what the tests read from the options afterwards must not
// point into argv.
bool parse(eng::CommandLine& cl, std::vector<std::string> args, eng::RunOptions& o, std::string& error) {
    Argv a(std::move(args));
    return cl.parse(a.argc(), a.argv(), o, error);
}

TEST(PlatformCommandLine, DefaultsWhenNothingIsGiven) {
    eng::CommandLine cl;
    eng::RunOptions o;
    std::string error;
    ASSERT_TRUE(parse(cl, {}, o, error)) << error;
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.seed, 1u);
    // No limit is told apart from a limit of 0, which parseSeconds accepts as a value.
    EXPECT_FALSE(o.seconds.has_value());
    EXPECT_EQ(o.windowWidth, 0);
    EXPECT_EQ(o.renderer, "");
}

TEST(PlatformCommandLine, ReadsEveryBuiltInOption) {
    eng::CommandLine cl;
    eng::RunOptions o;
    std::string error;
    // --trace takes its value after an equals sign, the other options as the next argument; both
    // forms must work.
    ASSERT_TRUE(parse(cl,
                      {"--headless",
                       "--seed",
                       "42",
                       "--seconds",
                       "2.5",
                       "--script",
                       "s.txt",
                       "--trace=t.jsonl",
                       "--screenshot",
                       "a.png",
                       "--record",
                       "rec",
                       "--record-every",
                       "30",
                       "--window",
                       "600x1000",
                       "--data",
                       "d",
                       "--assets",
                       "as",
                       "--renderer",
                       "null"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seed, 42u);
    ASSERT_TRUE(o.seconds.has_value());
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.trace, "t.jsonl");
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_EQ(o.record, "rec");
    EXPECT_EQ(o.recordEvery, 30);
    EXPECT_EQ(o.windowWidth, 600);
    EXPECT_EQ(o.windowHeight, 1000);
    EXPECT_EQ(o.data, "d");
    EXPECT_EQ(o.assets, "as");
    EXPECT_EQ(o.renderer, "null");
}

TEST(PlatformCommandLine, RefusesBadInputNamingIt) {
    struct Case {
        std::vector<std::string> args;
        std::string named;  // the error must contain this
    };
    // Among these are an option at the end without its value (--seed), text left after a valid
    // size (480x800x2) and a flag given a value (--headless=yes).
    const Case cases[] = {
        {{"--frobnicate"}, "--frobnicate"},
        {{"--seed"}, "--seed"},
        {{"--seed", "abc"}, "--seed"},
        {{"--seed", "-3"}, "--seed"},
        {{"--seconds", "-1"}, "--seconds"},
        {{"--seconds", "nan"}, "--seconds"},
        {{"--seconds", "1e300"}, "--seconds"},
        {{"--window", "480"}, "--window"},
        {{"--window", "0x800"}, "--window"},
        {{"--record-every", "0"}, "--record-every"},
        {{"--window", "480x800x2"}, "--window"},
        {{"--renderer", "vulkan"}, "vulkan"},
        {{"--headless=yes"}, "--headless"},
        {{"stray"}, "stray"},
        {{"-h"}, "-h"},
    };
    for (const Case& c : cases) {
        eng::CommandLine cl;
        eng::RunOptions o;
        std::string error;
        EXPECT_FALSE(parse(cl, c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.named), std::string::npos) << "error '" << error << "' should name " << c.named;
    }
}

// A window or frame buffer of gigabytes, and files the run could never write (found only at its end
// before), are refused at start, naming the value.
TEST(PlatformCommandLine, RefusesWhatTheRunCouldNotDrawOrWriteNamingTheValue) {
    // mkdtemp writes the real name over the X's in place, so this must be a writable string, and
    // it names the new folder from then on.
    std::string folder = (std::filesystem::temp_directory_path() / "pp-cl-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string file = folder + "/a-file";
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // first case runs.
    std::ofstream(file) << "not a folder";
    struct Case {
        std::vector<std::string> args;
        bool accepted;
        std::string named;  // when refused, the error contains this
    };
    // The sizes pin two limits: a side of 8192 passes and 8193 does not; 4096x4096 and 8192x2048,
    // both 16,777,216 pixels, pass, while 8192x4096, twice that, does not.
    const Case cases[] = {
        {{"--window", "16384x16384"}, false, "16384x16384"},
        {{"--window", "8193x100"}, false, "8193x100"},
        {{"--window", "8192x4096"}, false, "8192x4096"},  // each side allowed, the whole too large
        {{"--window", "4096x4096"}, true, ""},
        {{"--window", "8192x2048"}, true, ""},
        {{"--window", "1536x2560"}, true, ""},
        {{"--data", file}, false, file},
        {{"--data", folder}, true, ""},
        {{"--data", folder + "/not-yet"}, true, ""},  // made at the first write
        {{"--screenshot", folder + "/no-such-folder/shot.png"}, false, folder + "/no-such-folder/shot.png"},
        {{"--screenshot", file + "/shot.png"}, false, file + "/shot.png"},
        {{"--screenshot", folder}, false, folder},  // a folder, not a file
        {{"--screenshot", folder + "/shot.png"}, true, ""},
        {{"--screenshot", file}, true, ""},  // written over at the end
    };
    for (const Case& c : cases) {
        // Reads the second argument too, so every row needs an option and a value.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        eng::CommandLine cl;
        eng::RunOptions o;
        std::string error;
        EXPECT_EQ(parse(cl, c.args, o, error), c.accepted) << error;
        if (!c.accepted) {
            // The quotes make the whole value match: a message about '.../a-file/shot.png' would
            // not pass for one about '.../a-file'.
            EXPECT_NE(error.find("'" + c.named + "'"), std::string::npos) << error;
            EXPECT_NE(error.find(c.args[0]), std::string::npos) << error;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/shot.png")) << "the check writes nothing";
    EXPECT_FALSE(std::filesystem::exists(folder + "/not-yet"));
    std::filesystem::remove_all(folder);
}

TEST(PlatformCommandLine, ProgramOptionsParseAndAppearInHelp) {
    eng::CommandLine cl;
    bool ads = false;
    int level = 0;
    cl.addFlag("--ads", "show advertisements", [&] { ads = true; });
    cl.addValue("--level", "N", "start at level N", [&](const std::string& v) {
        // Returning false makes parse fail with an error naming the option. Only "1" and "2" get
        // as far as stoi, so it cannot throw, and a refused value leaves level as it was.
        if (v != "1" && v != "2") return false;
        level = std::stoi(v);
        return true;
    });
    // Asked anew at each programEndsRun call: false while level is 0, true once parsing has set it
    // to 2.
    cl.setEndsRun([&] { return level != 0; });

    eng::RunOptions o;
    std::string error;
    EXPECT_FALSE(cl.programEndsRun());
    ASSERT_TRUE(parse(cl, {"--ads", "--level", "2", "--headless"}, o, error)) << error;
    EXPECT_TRUE(ads);
    EXPECT_EQ(level, 2);
    EXPECT_TRUE(cl.programEndsRun());

    EXPECT_FALSE(parse(cl, {"--level", "9"}, o, error));
    EXPECT_NE(error.find("--level"), std::string::npos) << error;

    // Value options are listed with the placeholder given at registration, so "--level" and "N"
    // appear as "--level N".
    const std::string help = cl.helpText("prog");
    for (const char* name : {"--headless", "--seed N", "--seconds T", "--script FILE", "--trace FILE",
                             "--screenshot FILE", "--record DIR", "--window WxH", "--data DIR", "--assets DIR",
                             "--renderer gl|null", "--help", "--ads", "--level N", "start at level N"})
        EXPECT_NE(help.find(name), std::string::npos) << name << " missing from:\n" << help;
}

TEST(PlatformCommandLine, SecondsParsing) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {{"0", true, 0},   {"2", true, 2},     {"0.25", true, 0.25}, {"", false, 0},
                          {"1s", false, 0}, {"-0.5", false, 0}, {"inf", false, 0}};
    for (const Case& c : cases) {
        // No accepted case has the value -1, so a call that reports success without storing a
        // result fails the comparison below.
        double v = -1;
        EXPECT_EQ(eng::parseSeconds(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

}  // namespace
