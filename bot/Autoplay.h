// The hook through which the autoplay bot plugs into the programs (`--autoplay`, and the bot's own
// options such as `--monkey`; the page's ?bot=). createAutoplay() returns the bot (BotProgram).
#pragma once

#include <memory>

namespace eng {
class CommandLine;
struct RunOptions;
}  // namespace eng

namespace bot {

class Autoplay {
public:
    virtual ~Autoplay() = default;
    // Adds the bot's own options (they are listed by --help whether or not --autoplay is given).
    virtual void addOptions(eng::CommandLine& commandLine) { (void)commandLine; }
    // Whether the bot's own options ask it to drive this run even without --autoplay (--monkey).
    virtual bool wanted() const { return false; }
    // Called once --autoplay (or wanted()) is known to be on, before the application launches.
    virtual void beforeLaunch(const eng::RunOptions& options) { (void)options; }
    // Every frame before input delivery (queue input through eng::activeRunner() here). Return false
    // to end the run with exit status `status`.
    virtual bool everyFrame(int& status) = 0;
};

// The built-in bot, or null while none is built in.
std::unique_ptr<Autoplay> createAutoplay();

}  // namespace bot
