// The game program: the engine's runner with the game, the overlay host and the game's own options.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bot/Autoplay.h"
#include "engine/base/Log.h"
#include "engine/base/Numbers.h"
#include "engine/diagnostics/CommandLine.h"
#include "engine/platform/Runner.h"
#include "game/screens/MainScreen.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameState.h"
#include "game/shell/Hints.h"
#include "game/shell/Product.h"
#include "overlayhost/OverlayHost.h"

namespace {

// Turns command-line options into the state the game starts with, then hands the run to the
// engine. One GameOptions and an optional bot live in main, and the hooks share both by reference.
// The option callbacks fill the struct, so parsing has to be done before beforeLaunch copies the
// values into the game's globals and the overlay host's options. After that everyFrame decides
// whether the run goes on, leaving that to the bot when one is wanted.
struct GameOptions {
    game::SceneCode startCode = 0;
    // Zero means not given: the parser accepts only 1 to 4, so beforeLaunch can tell the two
    // apart. The same holds for liquid.
    int level = 0;
    int liquid = 0;
    // Negative means not given, because 0 is a valid fill: --fill 0 passes the >= 0 test in
    // beforeLaunch and sets the percentage to 0.
    float fill = -1.0f;
    host::AdMode ads = host::AdMode::Video;
    bool autoplay = false;
    std::string gateLanguage;  // --lang: "" for the system's
};

}  // namespace

int main(int argc, char** argv) {
    eng::setAppIdentity(game::product());
    GameOptions options;
    // May be null, so each use below tests it first.
    std::unique_ptr<bot::Autoplay> bot = bot::createAutoplay();

    eng::ProgramHooks hooks;
    // The callbacks registered here refer to main's own options and bot, so they stay valid after
    // this hook returns. A local of the hook, such as codes, must not be captured by reference.
    hooks.addOptions = [&](eng::CommandLine& cl) {
        cl.addValue("--start", "CODE",
                    "open on the loading screen towards scene CODE (1 menu, 2 levels, 3 table, 4 hot dog, "
                    "5 sandwich, 6 frying, 7 toaster, 8 drink) instead of the splash screen",
                    [&](const std::string& v) { return eng::parseInteger(v, -1000000, 1000000, options.startCode); });
        cl.addValue("--level", "N", "the level being played, 1 to 4 (with --start)",
                    [&](const std::string& v) { return eng::parseInteger(v, 1, 4, options.level); });
        cl.addValue("--liquid", "K", "the drink flavour, 1 to 4 (with --start)",
                    [&](const std::string& v) { return eng::parseInteger(v, 1, 4, options.liquid); });
        cl.addValue("--fill", "P", "the glass fill in percent, 0 to 100 (with --start)",
                    [&](const std::string& v) { return eng::parseReal(v, 0.0f, 100.0f, options.fill); });
        cl.addValue("--ads", "MODE", "advertisements: video (default), all or grant",
                    [&](const std::string& v) { return host::parseAdMode(v, options.ads); });
        cl.addValue("--more-apps-url", "URL",
                    "the maker's page the main menu's more-apps control opens "
                    "(no default: without one it opens nothing)",
                    [&](const std::string& v) {
                        // Refused here by the check the overlay host makes before opening it, not
                        // only after a grown-up has passed the gate.
                        if (v.empty() || host::urlRefusal(v) != nullptr) return false;
                        game::MainScreen::setMoreAppsUrl(v);
                        return true;
                    });
        std::string codes;
        for (const std::string& code : host::gateLanguages()) codes += (codes.empty() ? "" : " ") + code;
        cl.addValue("--lang", "CODE",
                    "the parental gate's language: " + codes +
                        " (default: the first of LC_ALL, LC_MESSAGES, LANG it has, else en)",
                    [&](const std::string& v) {
                        // An unrecognised code gives an empty string, which refuses the option.
                        options.gateLanguage = host::gateLanguageOf(v);
                        return !options.gateLanguage.empty();
                    });
        cl.addFlag("--no-hints", "no helping hand after idle time and no wiggle on a locked item (the screens alone)",
                   [] { game::Hints::setEnabled(false); });
        cl.addFlag("--autoplay", "a bot plays every level (ends the run by itself)", [&] { options.autoplay = true; });
        // Passed as a function because the options are not yet parsed when it is registered.
        cl.setEndsRun([&] { return options.autoplay || (bot && bot->wanted()); });
        if (bot) bot->addOptions(cl);
    };
    hooks.beforeLaunch = [&](const eng::RunOptions& run) {
        if (options.level) game::whichLevel = options.level;
        if (options.liquid) game::whichLiquid = options.liquid;
        if (options.fill >= 0.0f) game::LiquidPercentage = options.fill;
        host::OverlayHost::Options hostOptions;
        hostOptions.mode = options.ads;
        hostOptions.headless = run.headless;
        hostOptions.language = host::chooseGateLanguage(options.gateLanguage, host::systemLanguageWishes(std::getenv));
        host::installOverlayHost(hostOptions);
        // The last test covers --autoplay without a bot, which everyFrame reports.
        if ((options.autoplay || (bot && bot->wanted())) && bot) bot->beforeLaunch(run);
    };
    hooks.everyFrame = [&](int& status) {
        if (!options.autoplay && !(bot && bot->wanted())) return true;
        // Reached only through --autoplay, since the other way past the line above needs a bot.
        if (!bot) {
            std::fprintf(stderr, "pan-and-plate: --autoplay: no autoplay bot is built into this program\n");
            status = 1;
            return false;
        }
        return bot->everyFrame(status);
    };
    // startCode is read when this function runs, not when it is created, so it carries the parsed
    // value.
    return eng::runMain(
        argc, argv, [&] { return game::appMain(options.startCode); }, hooks);
}
