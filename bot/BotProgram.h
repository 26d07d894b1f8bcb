// The game program's bot hook: `--autoplay` plays every level (AutoplayBot), `--monkey EVENTS` sends
// random input instead (Monkey). At the end of an autoplay run with --record DIR it writes a short
// animated preview, DIR/preview.gif, from the recorded frames when ImageMagick's convert is found.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bot/Autoplay.h"

namespace bot {

class AutoplayBot;
class Monkey;

class BotProgram : public Autoplay {
public:
    BotProgram();
    ~BotProgram() override;

    void addOptions(eng::CommandLine& commandLine) override;
    bool wanted() const override { return monkeyEvents_ > 0; }
    void beforeLaunch(const eng::RunOptions& options) override;
    bool everyFrame(int& status) override;

    // The autoplay bot of this run (after beforeLaunch, unless the monkey runs), else null.
    const AutoplayBot* player() const { return player_.get(); }

    // Makes `folder`/preview.gif from at most `maxFrames` of the frame_*.png files in it (spread
    // evenly over the run) with ImageMagick's convert. False (with `note` saying why) when there are
    // no frames or convert is missing or fails.
    static bool writePreview(const std::string& folder, int maxFrames, std::string& note);

private:
    unsigned long long monkeyEvents_ = 0;
    std::vector<int> levels_;
    bool loop_ = false;
    bool palm_ = false;
    int flavour_ = 0;
    bool soundOff_ = false;
    std::string record_;
    std::unique_ptr<AutoplayBot> player_;
    std::unique_ptr<Monkey> monkey_;
};

}  // namespace bot
