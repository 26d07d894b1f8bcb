/*
 * Turns command-line switches into one driver for the run and asks it every frame whether to go
 * on. The option call-backs only store values; beforeLaunch reads them once to build either the
 * random-input driver or the playing one, so parsing must be finished by then. The per-frame hook
 * passes on the driver's verdict and status, and prints its summary when it stops. After a playing
 * run that was recorded, it also hands a sample of the frames to an external converter.
 */
#include "bot/BotProgram.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bot/AutoplayBot.h"
#include "bot/Monkey.h"
#include "engine/base/Numbers.h"
#include "engine/diagnostics/CommandLine.h"
#include "engine/platform/External.h"

namespace bot {

namespace {

// With the 15 hundredths of a second per frame given to convert below, 120 frames play for 18
// seconds.
constexpr int kPreviewFrames = 120;

}  // namespace

// Defined here, where AutoplayBot and Monkey are complete types: the unique_ptr members cannot
// delete them from the header's forward declarations.
BotProgram::BotProgram() = default;
BotProgram::~BotProgram() = default;

// The call-backs capture this, so the object must outlive their use by the command line.
void BotProgram::addOptions(eng::CommandLine& commandLine) {
    commandLine.addValue("--monkey", "EVENTS",
                         "instead of playing, send EVENTS random taps, drags, holds, several fingers, back keys, "
                         "trips to the background and window resizes (seeded by --seed; with --start CODE mostly "
                         "on that screen), then end the run",
                         [this](const std::string& v) {
                             uint64_t n = 0;
                             // Zero is outside the range because a count of 0 means no monkey,
                             // both here and in wanted().
                             if (!eng::parseUnsigned(v, 1, 1000000000, n)) return false;
                             monkeyEvents_ = n;
                             return true;
                         });
    commandLine.addFlag("--autoplay-loop",
                        "the autoplay bot plays the levels again and again until --seconds ends the run (a soak)",
                        [this] { loop_ = true; });
    commandLine.addFlag("--autoplay-palm",
                        "the autoplay bot rests a second finger near a lower corner through every gesture, moving "
                        "it a few units every few frames (as a child's palm does)",
                        [this] { palm_ = true; });
    commandLine.addValue("--autoplay-levels", "LIST",
                         "the levels the autoplay bot plays, e.g. 1,2 (default: all four, in an order of its own)",
                         [this](const std::string& v) { return AutoplayBot::parseLevels(v, levels_); });
    commandLine.addValue(
        "--autoplay-flavour", "K",
        "the drink flavour the autoplay bot pours, 1 to 4, and no other first (default: its own choice)",
        [this](const std::string& v) {
            // The length test comes first, so v[0] exists: "12" fails on length, "5" on range. "0"
            // is refused too, as 0 stands for the bot's own choice.
            if (v.size() != 1 || v[0] < '1' || v[0] > '4') return false;
            flavour_ = v[0] - '0';
            return true;
        });
    commandLine.addFlag("--autoplay-sound-off", "the autoplay bot turns the menu's sound switch off and leaves it off",
                        [this] { soundOff_ = true; });
}

void BotProgram::beforeLaunch(const eng::RunOptions& options) {
    record_ = options.record;
    // The monkey wins when both kinds of option are given; the autoplay settings then go unused.
    if (monkeyEvents_ > 0) {
        Monkey::Options o;
        o.seed = options.seed;
        o.events = monkeyEvents_;
        monkey_ = std::make_unique<Monkey>(o);
    } else {
        AutoplayBot::Options o;
        o.seed = options.seed;
        o.levels = levels_;
        o.loop = loop_;
        // A soak ends by the run's own time limit: its playthrough limit lies beyond it, never at the
        // hour one round of the levels is allowed.
        if (loop_ && options.seconds) o.limitSeconds = std::max(o.limitSeconds, *options.seconds + 1.0);
        o.palm = palm_;
        o.flavour = flavour_;
        o.soundOff = soundOff_;
        player_ = std::make_unique<AutoplayBot>(o);
    }
}

bool BotProgram::everyFrame(int& status) {
    if (monkey_) {
        if (monkey_->everyFrame(status)) return true;
        std::printf("monkey: %s\n", monkey_->summary().c_str());
        std::fflush(stdout);
        return false;
    }
    // Neither driver exists until beforeLaunch has run, so the run ends as a failure.
    if (!player_) {
        status = 1;
        return false;
    }
    if (player_->everyFrame(status)) return true;
    std::printf("autoplay: %s\n", player_->summary().c_str());
    std::fflush(stdout);
    // A failed run gets its preview too, and a preview that cannot be made leaves the status as
    // the bot set it.
    if (!record_.empty()) {
        std::string note;
        if (writePreview(record_, kPreviewFrames, note))
            std::printf("autoplay: preview %s\n", note.c_str());
        else
            std::fprintf(stderr, "autoplay: no preview: %s\n", note.c_str());
    }
    return false;
}

bool BotProgram::writePreview(const std::string& folder, int maxFrames, std::string& note) {
    namespace fs = std::filesystem;
    std::vector<std::string> frames;
    std::error_code ec;
    // With ec, a folder that cannot be opened gives an empty range instead of an exception, and
    // ends as "no recorded frames".
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("frame_", 0) == 0 && entry.path().extension() == ".png") frames.push_back(entry.path().string());
    }
    if (frames.empty()) {
        note = "no recorded frames in " + folder;
        return false;
    }
    // Directory order is unspecified. Sorting as text gives time order only if the frame numbers
    // have equal width: frame_10 sorts before frame_9.
    std::sort(frames.begin(), frames.end());
    const std::string out = (fs::path(folder) / "preview.gif").string();
    std::vector<std::string> args = {"convert", "-delay", "15", "-loop", "0"};
    // At least one frame is taken, even for a zero or negative maxFrames.
    const size_t n = std::min(frames.size(), static_cast<size_t>(std::max(1, maxFrames)));
    // Spreads the picks evenly: 300 frames with n = 120 give indices 0, 2, 5, 7 and so on up to
    // 297. As n never exceeds the frame count, no frame repeats.
    for (size_t i = 0; i < n; ++i) args.push_back(frames[i * frames.size() / n]);
    // convert works through its arguments in order, so these must follow the frames they act on
    // and precede the output name.
    for (const char* a : {"-resize", "240x", "-layers", "Optimize"}) args.emplace_back(a);
    args.push_back(out);
    const int status = eng::runProgram(args);
    if (status == -1) {
        note = "ImageMagick's convert was not found";
        return false;
    }
    if (status != 0) {
        note = "convert failed on the frames of " + folder;
        return false;
    }
    note = out + " (" + std::to_string(n) + " frames)";
    return true;
}

}  // namespace bot
