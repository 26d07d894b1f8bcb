// The game program in the browser: the web runner with the game, the page's host and the options
// the page's address gives:
//   ?ads=video|all|grant   advertisements, as the desktop's --ads (default video)
//   ?seed=N                the game's random seed (default: from the clock)
//   ?lang=CODE             the parental gate's language, as the desktop's --lang (default: the
//                          first of the browser's languages the gate has, else English)
//   ?bot=LIST              the autoplay bot plays the levels of LIST (e.g. 1); its touches and back
//                          keys are handed to the page, which plays them back as browser input
//                          (page tests; see WebRunner::setRelay)
//   ?palm=1                with ?bot=: a second finger rests near a lower corner, as the desktop's
//                          --autoplay-palm
// The page reads the running game through pp_probe() (a JSON object).
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "apps/web/PageHost.h"
#include "bot/Autoplay.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Numbers.h"
#include "engine/diagnostics/CommandLine.h"
#include "engine/diagnostics/Script.h"
#include "engine/platform/web/WebConsoleLog.h"
#include "engine/platform/web/WebRunner.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderCanvas.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/KeyValueStore.h"
#include "game/screens/ExitPopup.h"
#include "game/screens/LevelScreen.h"
#include "game/screens/MainScreen.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameState.h"
#include "game/shell/Product.h"
#include "game/shell/ScreenFrame.h"
#include "game/stations/EatingView.h"
#include "overlayhost/GateLanguages.h"
#include "overlayhost/OverlayHost.h"

// clang-format off
// The value of `name` in the page address's query, or "" (the caller frees the copy).
EM_JS(char*, pp_query, (const char* name), {
    var v = new URLSearchParams(window.location.search).get(UTF8ToString(name)) || "";
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
// The browser's languages in its order of preference, comma-separated ("de-AT,de,en"; the caller
// frees the copy).
EM_JS(char*, pp_languages, (), {
    var list = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ""];
    var v = Array.prototype.join.call(list, ",");
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
// clang-format on

namespace {

// Copies the text that pp_query allocated on the C heap, then frees it, so callers own an ordinary
// string. A missing parameter and an empty one both give "", and callers cannot tell them apart.
std::string query(const char* name) {
    char* p = pp_query(name);
    std::string v = p ? p : "";
    std::free(p);
    return v;
}

// The bot's state, shared by main, which creates the player, the frame hook, which advances it,
// and pp_probe, which reports it. A null player means no bot was asked for or none is built in.
// Once over is set, the player is not asked for another frame and status keeps its last value.
struct Bot {
    std::unique_ptr<bot::Autoplay> player;
    bool over = false;
    int status = 0;
};
Bot g_bot;

// Quotes and backslashes get a backslash in front, and control characters are dropped rather than
// escaped, so a"b becomes "a\"b" and a line break vanishes. The cast to unsigned matters where
// char is signed: the bytes of a UTF-8 letter would otherwise be negative, count as below 0x20 and
// be lost.
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

// A node's middle in CSS pixels of the canvas, and whether it shows.
std::string target(const char* name, const eng::Node* node) {
    // An empty string stands for "no such node"; pp_probe leaves such entries out of its list.
    if (!node) return "";
    const eng::Rect box = node->getBoundingBox();
    const eng::Node* parent = node->getParent();
    eng::Vec2 mid(box.midX(), box.midY());
    // A bounding box is in the parent's coordinates, so the parent, not the node itself, converts
    // its middle to world space. convertToView then takes it to the canvas.
    if (parent) mid = parent->convertToWorldSpace(mid);
    const eng::Vec2 view = eng::SceneManager::instance().convertToView(mid);
    bool shown = node->isVisible() && node->getOpacity() > 0;
    // A visible node under a hidden ancestor is not on screen, so the walk goes up to the root and
    // stops at the first hidden one. Opacity is tested on the node alone.
    for (const eng::Node* n = parent; n && shown; n = n->getParent()) shown = n->isVisible();
    char buf[160];
    // The result is one member of a JSON object, such as
    // "play":{"x":240.0,"y":400.0,"shown":true}. The name goes in unescaped and must share the 160
    // bytes with the numbers, so it has to be short and free of quotes.
    std::snprintf(buf, sizeof buf, "%s\"%s\":{\"x\":%.1f,\"y\":%.1f,\"shown\":%s}", "", name,
                  static_cast<double>(view.x), static_cast<double>(view.y), shown ? "true" : "false");
    return buf;
}

// The screen is taken to be the scene's first child; the result is null without a scene or while
// the scene is empty. Callers find out which screen it is with dynamic_cast, which passes null
// through.
eng::Node* runningScreen() {
    eng::Scene* scene = eng::SceneManager::instance().getRunningScene();
    return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
}

}  // namespace

// Pixels of the eating table's meal that are not yet eaten (alpha above zero in its bite canvas);
// -1 away from the table or without pixels to read.
extern "C" EMSCRIPTEN_KEEPALIVE int pp_probe_meal() {
    auto* table = dynamic_cast<game::EatingView*>(runningScreen());
    eng::Renderer* renderer = eng::currentRenderer();
    if (!table || !table->biteCanvas || !renderer || renderer->isNull()) return -1;
    const std::vector<uint8_t> px = renderer->readCanvas(table->biteCanvas->target());
    if (px.empty()) return -1;
    int left = 0;
    // Pixels are four bytes each with alpha last, so the loop starts at 3 and steps by 4: alphas
    // 0, 7 and 255 count as 2. A result of 0 therefore means a fully eaten meal, unlike the -1
    // returned above.
    for (size_t i = 3; i < px.size(); i += 4) left += px[i] > 0 ? 1 : 0;
    return left;
}

// The returned pointer is into a static string that the next call rewrites, so the page must copy
// the text before probing again. Until a runner exists the answer is just {"running":false}, and
// readers must expect the other keys to be absent.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pp_probe() {
    static std::string out;
    eng::WebRunner* runner = eng::webRunner();
    out = "{";
    out += "\"running\":" + std::string(runner ? "true" : "false");
    if (runner) {
        out += ",\"frames\":" + std::to_string(runner->framesRun());
        out += ",\"background\":" + std::string(runner->inBackground() ? "true" : "false");
        out += ",\"screen\":" + jsonString(eng::runningScreenName());
        out += ",\"music\":" + std::to_string(eng::audio().getMusicVolume());
        out += ",\"effects\":" + std::to_string(eng::audio().getEffectsVolume());
        out += ",\"audio\":" + jsonString(eng::audio().backendName());
        eng::KeyValueStore& kv = eng::store();
        out += ",\"level3Open\":" + std::string(kv.getBool(game::kKeyLevel3Open) ? "true" : "false");
        out += ",\"level4Open\":" + std::string(kv.getBool(game::kKeyLevel4Open) ? "true" : "false");
        if (host::OverlayHost* h = host::overlayHost()) {
            out += ",\"video\":" + std::string(h->videoShown() ? "true" : "false");
            out += ",\"ad\":" + std::string(h->adShown() ? "true" : "false");
            out += ",\"gate\":" + std::string(h->gateShown() ? "true" : "false");
        }
        out += ",\"opened\":" + jsonString(web::lastOpenedUrl());
        // Three states: a bare null without a bot, otherwise the quoted word "over" or "playing".
        out += ",\"bot\":" + std::string(!g_bot.player ? "null" : g_bot.over ? "\"over\"" : "\"playing\"");
        out += ",\"botStatus\":" + std::to_string(g_bot.status);

        std::vector<std::string> targets;
        eng::Node* screen = runningScreen();
        if (auto* frame = dynamic_cast<game::ScreenFrame*>(screen); frame && frame->background)
            out += ",\"guard\":" + std::string(frame->background->getNumberOfRunningActions() > 0 ? "true" : "false");
        // Each known screen adds its own keys and touch targets, and a screen of another kind
        // leaves the targets object empty. The keys go straight into out while the targets wait in
        // the vector, because their object is opened only after this chain.
        if (auto* m = dynamic_cast<game::MainScreen*>(screen)) {
            targets.push_back(target("play", m->playButton));
            targets.push_back(target("sound", m->soundButton));
            targets.push_back(target("moreApps", m->moreAppsButton));
            out += ",\"popup\":" + std::string(m->getChildByTag(game::ExitPopup::kTag) ? "true" : "false");
            out += ",\"busy\":" + std::string(m->playButton->getOpacity() != 255 ? "true" : "false");
        } else if (auto* l = dynamic_cast<game::LevelScreen*>(screen)) {
            targets.push_back(target("home", l->homeButton));
            targets.push_back(target("next", l->nextButton));
            targets.push_back(target("prev", l->prevButton));
            for (size_t i = 0; i < l->levelBoards.size(); ++i) {
                // Names count from 1, so levelBoards[0] is reported as level1; the badges follow
                // the same rule.
                const std::string n = "level" + std::to_string(i + 1);
                targets.push_back(target(n.c_str(), l->levelBoards[i].get()));
            }
            for (size_t i = 0; i < l->videoBadges.size(); ++i) {
                const std::string n = "badge" + std::to_string(i + 1);
                targets.push_back(target(n.c_str(), l->videoBadges[i].get()));
            }
            out += ",\"busy\":" + std::string(l->homeButton->getOpacity() != 255 ? "true" : "false");
        } else if (auto* e = dynamic_cast<game::EatingView*>(screen)) {
            targets.push_back(target("plate", e->servingPlate));
            targets.push_back(target("menu", e->menuButton));
            out += ",\"eating\":" + std::string(e->eatingEnabled ? "true" : "false");
        }
        out += ",\"targets\":{";
        bool first = true;
        for (const std::string& t : targets) {
            // Skipping empty entries before the comma is chosen keeps the JSON valid even when the
            // first target is missing.
            if (t.empty()) continue;
            out += (first ? "" : ",") + t;
            first = false;
        }
        out += "}";
    }
    out += "}";
    return out.c_str();
}

int main() {
    eng::logToBrowserConsole();
    eng::setAppIdentity(game::product());
    host::AdMode ads = host::AdMode::Video;
    const std::string adText = query("ads");
    if (!adText.empty() && !host::parseAdMode(adText, ads))
        eng::log("web: ?ads=%s is not video, all or grant", adText.c_str());

    eng::WebOptions options;
    const std::string seedText = query("seed");
    uint64_t seed = 0;
    options.seed =
        eng::parseUnsigned(seedText, 0, UINT64_MAX, seed) ? seed : static_cast<uint64_t>(emscripten_get_now() * 1000.0);

    const std::string botLevels = query("bot");
    if (!botLevels.empty()) {
        g_bot.player = bot::createAutoplay();
        if (!g_bot.player) {
            eng::log("web: ?bot=: no autoplay bot is built in");
        } else {
            eng::CommandLine cl;
            g_bot.player->addOptions(cl);
            std::string flag = "--autoplay-levels", program = "pan-and-plate", levels = botLevels,
                        palm = "--autoplay-palm";
            char* argv[] = {program.data(), flag.data(), levels.data(), palm.data()};
            const int argc = query("palm") == "1" ? 4 : 3;
            eng::RunOptions ignored;
            std::string error;
            if (!cl.parse(argc, argv, ignored, error)) eng::log("web: ?bot=%s: %s", botLevels.c_str(), error.c_str());
        }
    }

    const std::string langText = query("lang");
    if (!langText.empty() && host::gateLanguageOf(langText).empty())
        eng::log("web: ?lang=%s is not a language the parental gate has", langText.c_str());
    std::vector<std::string> wishes;
    {
        char* p = pp_languages();
        std::string list = p ? p : "";
        std::free(p);
        for (size_t at = 0; at <= list.size();) {
            const size_t comma = std::min(list.find(',', at), list.size());
            if (comma > at) wishes.push_back(list.substr(at, comma - at));
            at = comma + 1;
        }
    }
    const std::string language = host::chooseGateLanguage(langText, wishes);

    eng::ProgramHooks hooks;
    hooks.beforeLaunch = [ads, language](const eng::RunOptions& run) {
        web::installPageHost(ads, language);
        if (g_bot.player) g_bot.player->beforeLaunch(run);
    };
    hooks.everyFrame = [](int&) {
        if (eng::WebRunner* r = eng::webRunner(); r && g_bot.player && !g_bot.over) {
            r->setRelay(true);
            g_bot.over = !g_bot.player->everyFrame(g_bot.status);
        }
        return true;  // the page decides when the game stops
    };
    eng::runWebMain([] { return game::appMain(); }, std::move(hooks), options);
    return 0;
}
