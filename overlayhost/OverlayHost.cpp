#include "overlayhost/OverlayHost.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/diagnostics/Trace.h"
#include "engine/hostmethods/HostMethods.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/platform/External.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "game/shell/HostProtocol.h"

namespace host {

namespace {

constexpr eng::Color4B kDim{20, 16, 28, 215};
constexpr eng::Vec2 kPanel{384.0f, 560.0f};
constexpr eng::Vec2 kVideoBar{384.0f, 240.0f};
// The gate's card: the number's words, the answer slots, then the keypad.
constexpr float kGateWordsY = 748.0f;
constexpr float kGateWordGap = 192.0f;
constexpr float kGateSlotsY = 672.0f;
constexpr float kGateSlotGap = 75.0f;
constexpr float kGateKeyColumnGap = 135.0f;
constexpr float kGateKeyTopY = 584.0f;
constexpr float kGateKeyRowGap = 104.0f;
constexpr int kGateSlotTag = 80;  // + slot index
constexpr int kProgressTag = 71;
// The colour of the gate's letters, which its pictures draw white (tools/art/gate_words.py's INK).
constexpr eng::Color3B kGateInk{74, 42, 23};

// Overlay art (SVG sources under assets/images/host/).
const char* const kImgVideo = "Host_Video.png";
const char* const kImgAdCard = "Host_HouseAd.png";
const char* const kImgClose = "Host_Close.png";
const char* const kImgBar = "Host_Bar.png";
const char* const kImgBarBack = "Host_BarBack.png";
const char* const kImgGate = "Host_Gate.png";
const char* const kImgGateSlot = "Host_GateSlot.png";
const char* const kImgGateSlotFull = "Host_GateSlotFull.png";
const char* const kImgWordPill = "Host_WordPill.png";
std::string keyImage(int digit) { return "Host_Key_" + std::to_string(digit) + ".png"; }

std::unique_ptr<OverlayHost>& installed() {
    static std::unique_ptr<OverlayHost> host;
    return host;
}

// The platform's opener with the address as its only argument: no shell ever sees the address.
void startOpener(const std::string& url) {
    if (const int rc = eng::openLink(url); rc != 0)
        eng::log("overlay host: could not start xdg-open for %s (error %d)", url.c_str(), rc);
}

bool within(eng::Vec2 p, eng::Vec2 centre) { return p.distance(centre) <= kControlRadius; }

// An overlay's root: the design's coordinates, over a dim that reaches past the design into the bands
// a window of another shape shows (two design widths to each side, one height above and below).
eng::Layer* dimmedRoot() {
    eng::Layer* root = eng::Layer::create();
    const eng::Size design = eng::SceneManager::instance().getWinSize();
    eng::ColorLayer* dim = eng::ColorLayer::create(kDim, eng::Size(design.width * 5, design.height * 3));
    dim->setPosition(eng::Vec2(-design.width * 2, -design.height));
    root->addChild(dim, -1);
    return root;
}

// The host layer is not squeezed like the screens, so its pictures are squeezed themselves to look
// round in the stretched window; their positions stay the fixed design points.
constexpr float kSqueeze = 0.8f;

eng::Sprite* addSprite(eng::Node* parent, const std::string& file, eng::Vec2 position) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    sprite->setPosition(position);
    sprite->setScaleY(kSqueeze);
    parent->addChild(sprite);
    return sprite;
}

eng::ProgressBar* addBar(eng::Node* parent, eng::Vec2 position) {
    addSprite(parent, kImgBarBack, position);
    eng::ProgressBar* bar = eng::ProgressBar::create(eng::Sprite::create(kImgBar));
    bar->setMidpoint(eng::Vec2(0, 0));
    bar->setBarChangeRate(eng::Vec2(1, 0));
    bar->setPercentage(0);
    bar->setPosition(position);
    bar->setScaleY(kSqueeze);
    bar->setTag(kProgressTag);
    parent->addChild(bar);
    return bar;
}

// The key under `p`, or -1.
int gateKeyAt(eng::Vec2 p) {
    for (int d = 0; d <= 9; ++d) {
        eng::Vec2 c = gateKeyPoint(d);
        if (std::fabs(p.x - c.x) <= kGateKeyHalf.width && std::fabs(p.y - c.y) <= kGateKeyHalf.height) return d;
    }
    return -1;
}

}  // namespace

eng::Vec2 gateKeyPoint(int digit) {
    int row = digit == 0 ? 3 : (digit - 1) / 3;
    int column = digit == 0 ? 1 : (digit - 1) % 3;
    return {384.0f + kGateKeyColumnGap * static_cast<float>(column - 1),
            kGateKeyTopY - kGateKeyRowGap * static_cast<float>(row)};
}

bool parseAdMode(const std::string& text, AdMode& out) {
    if (text == "video") {
        out = AdMode::Video;
    } else if (text == "all") {
        out = AdMode::All;
    } else if (text == "grant") {
        out = AdMode::Grant;
    } else {
        return false;
    }
    return true;
}

const char* urlRefusal(const std::string& url) {
    std::string lower;
    for (char c : url) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    size_t rest = 0;
    if (lower.rfind("https://", 0) == 0) {
        rest = 8;
    } else if (lower.rfind("http://", 0) == 0) {
        rest = 7;
    } else {
        return "not http or https";
    }
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return "a control character";
        if (u == 0x20) return "a space";
    }
    if (url.size() <= rest || url[rest] == '/') return "no host";
    return nullptr;
}

bool isOpenableUrl(const std::string& url) { return urlRefusal(url) == nullptr; }

uint64_t launchEntropy() {
    try {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device();
    } catch (const std::exception& e) {
        // Not seen on Linux nor in a browser; a number nobody can predict from outside is still
        // better than one fixed for every launch.
        eng::log("overlay host: no system entropy (%s): the gate's numbers come from the clock", e.what());
        const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        const auto wall = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
        const auto where = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&now));  // moved by ASLR
        return now ^ (wall << 17) ^ (where << 29);
    }
}

std::string escapedForLog(const std::string& text) {
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// One overlay: a dimming layer in the host layer with a swallowing listener, so nothing under it
// sees a touch while it shows.
struct OverlayHost::Overlay {
    eng::RefPtr<eng::Layer> root;
    std::function<void(eng::Vec2)> onDown;
    std::function<void(eng::Vec2)> onMove;
    std::function<void(eng::Vec2)> onUp;
    std::function<void()> onCancel;  // the system took the touch back: it never was a tap
    std::function<void()> onBack;
};

OverlayHost::OverlayHost(Options options)
    : options_(std::move(options)), gateNumbers_(options_.gateSeed ? *options_.gateSeed : launchEntropy()) {
    options_.language = chooseGateLanguage(options_.language, {});  // a code the table lacks: English
}

OverlayHost::~OverlayHost() {
    for (auto* slot : {&video_, &ad_, &gate_}) {
        if (*slot && (*slot)->root && (*slot)->root->getParent()) (*slot)->root->removeFromParentAndCleanup(true);
    }
}

bool OverlayHost::shown(const std::shared_ptr<Overlay>& slot) const {
    // The scene manager may have dropped the host layer (end of a run): then nothing shows.
    return slot && slot->root && slot->root->getParent() &&
           slot->root->getParent() == eng::SceneManager::instance().hostLayer();
}

bool OverlayHost::videoShown() const { return shown(video_); }
bool OverlayHost::adShown() const { return shown(ad_); }
bool OverlayHost::gateShown() const { return shown(gate_); }

void OverlayHost::showOverlay(std::shared_ptr<Overlay>& slot, const std::string& kind, const TextFields& more) {
    eng::Layer* root = slot->root.get();
    eng::EventListenerTouch* listener = eng::EventListenerTouch::create();
    listener->setSwallowTouches(true);
    // The listener holds the overlay weakly; a handler that closes it keeps it alive until it returns.
    std::weak_ptr<Overlay> weak = slot;
    listener->onTouchBegan = [weak](eng::Touch* t, eng::Event*) {
        if (auto o = weak.lock(); o && o->onDown) o->onDown(t->getLocation());
        return true;
    };
    listener->onTouchMoved = [weak](eng::Touch* t, eng::Event*) {
        if (auto o = weak.lock(); o && o->onMove) o->onMove(t->getLocation());
    };
    listener->onTouchEnded = [weak](eng::Touch* t, eng::Event*) {
        if (auto o = weak.lock(); o && o->onUp) o->onUp(t->getLocation());
    };
    listener->onTouchCancelled = [weak](eng::Touch*, eng::Event*) {
        if (auto o = weak.lock(); o && o->onCancel) o->onCancel();
    };
    // The back key is the overlay's: the host layer is offered keys before the screen, and the
    // overlay stops both the press and the release there, whatever it does with them.
    eng::EventListenerKeyboard* keys = eng::EventListenerKeyboard::create();
    keys->onKeyPressed = [](eng::KeyCode key, eng::Event* event) {
        if (key == eng::KeyCode::Back) event->stopPropagation();
    };
    keys->onKeyReleased = [weak](eng::KeyCode key, eng::Event* event) {
        if (key != eng::KeyCode::Back) return;
        event->stopPropagation();
        if (auto o = weak.lock(); o && o->onBack) o->onBack();
    };
    eng::SceneManager::instance().hostLayer()->addChild(root);
    eng::EventDispatcher& dispatcher = eng::SceneManager::instance().eventDispatcher();
    dispatcher.addEventListenerWithSceneGraphPriority(listener, root);
    dispatcher.addEventListenerWithSceneGraphPriority(keys, root);
    eng::TraceEvent shownLine("overlay");
    shownLine.str("kind", kind).boolean("shown", true);
    for (const auto& [key, value] : more) shownLine.str(key, value);
    eng::trace(shownLine);
}

void OverlayHost::closeOverlay(std::shared_ptr<Overlay>& slot, const std::string& kind) {
    if (!slot) return;
    bool wasShown = shown(slot);
    // Keep the layer alive until this call returns: it may be closing from its own call-back.
    eng::RefPtr<eng::Layer> keep = slot->root;
    slot.reset();
    if (keep && keep->getParent()) keep->removeFromParentAndCleanup(true);
    if (wasShown) eng::trace(eng::TraceEvent("overlay").str("kind", kind).boolean("shown", false));
}

// ---- Host methods ---------------------------------------------------------------------------------

void OverlayHost::showFullScreenAd() {
    if (options_.mode != AdMode::All || adShown() || videoShown()) return;
    buildAd();
}

void OverlayHost::showRewardedVideo() {
    // A new request forgets a reward not yet collected: only the last request's reward counts.
    rewardPending_ = false;
    if (options_.mode == AdMode::Grant) {
        rewardPending_ = true;
        return;
    }
    if (videoShown()) return;
    buildVideo();
}

float OverlayHost::getAdScaleRatio() {
    if (!rewardPending_) return 0.0f;
    rewardPending_ = false;  // reported once
    return 1.0f;
}

void OverlayHost::openURL(const std::string& url) {
    if (gateShown()) return;
    buildGate(url);
}

// ---- Overlays ---------------------------------------------------------------------------------------

void OverlayHost::buildVideo() {
    video_ = std::make_shared<Overlay>();
    video_->root = dimmedRoot();
    eng::Layer* root = video_->root.get();
    addSprite(root, kImgVideo, kPanel);
    addSprite(root, kImgClose, kCloseControl);
    eng::ProgressBar* bar = addBar(root, kVideoBar);
    videoStart_ = eng::SceneManager::instance().gameClock();
    bar->runAction(eng::Sequence::create(eng::ProgressFromTo::create(kVideoSeconds, 0, 100),
                                         eng::CallFunc::create([this] { endVideo(); })));
    video_->onDown = [this](eng::Vec2 p) {
        if (within(p, kCloseControl)) endVideo();
    };
    video_->onBack = [this] { endVideo(); };
    showOverlay(video_, "video");
}

// Input comes before the actions in a frame, so a close in the frame the video reaches its end
// would otherwise beat the bar's own ending: the video's time decides, and a video seen to its
// end is rewarded however it closes. Before that an early close gives nothing.
void OverlayHost::endVideo() {
    const uint64_t seen = eng::SceneManager::instance().gameClock() - videoStart_;
    const auto whole = static_cast<uint64_t>(std::llround(kVideoSeconds * eng::SceneManager::kFramesPerSecond));
    if (seen >= whole) rewardPending_ = true;
    closeOverlay(video_, "video");
}

void OverlayHost::buildAd() {
    ad_ = std::make_shared<Overlay>();
    ad_->root = dimmedRoot();
    eng::Layer* root = ad_->root.get();
    addSprite(root, kImgAdCard, kPanel);
    // The close control appears, and answers, only once the card may be closed.
    eng::Sprite* close = addSprite(root, kImgClose, kCloseControl);
    close->setVisible(false);
    close->runAction(eng::Sequence::create(eng::DelayTime::create(kAdClosableAfterSeconds),
                                           eng::CallFunc::create([close] { close->setVisible(true); })));
    root->runAction(eng::Sequence::create(eng::DelayTime::create(kAdSeconds),
                                          eng::CallFunc::create([this] { closeOverlay(ad_, "ad"); })));
    ad_->onDown = [this, close](eng::Vec2 p) {
        if (close->isVisible() && within(p, kCloseControl)) closeOverlay(ad_, "ad");
    };
    ad_->onBack = [this, close] {
        if (close->isVisible()) closeOverlay(ad_, "ad");
    };
    showOverlay(ad_, "ad");
}

void OverlayHost::buildGate(const std::string& url) {
    gateUrl_ = url;
    gateTyped_.clear();
    gateWrong_ = 0;
    // A number from 100 to 999 of the host's own stream, never the one the last gate asked.
    const std::string last = gateAnswer_;
    do {
        gateAnswer_ = std::to_string(100 + gateNumbers_.next() % 900);
    } while (gateAnswer_ == last);
    gate_ = std::make_shared<Overlay>();
    gate_->root = dimmedRoot();
    eng::Layer* root = gate_->root.get();
    // The card's lines and the words are pictures of the gate's language, loaded only when it shows.
    const std::string& language = options_.language;
    const eng::Vec2 card(kGateCard.midX(), kGateCard.midY());
    addSprite(root, kImgGate, card);
    addSprite(root, gateTextImage(language), card)->setColor(kGateInk);
    for (int i = 0; i < kGateDigits; ++i) {
        float offset = static_cast<float>(i - 1);
        const eng::Vec2 word(384.0f + kGateWordGap * offset, kGateWordsY);
        addSprite(root, kImgWordPill, word);
        addSprite(root, gateWordImage(language, gateAnswer_[i] - '0'), word)->setColor(kGateInk);
        addSprite(root, kImgGateSlot, eng::Vec2(384.0f + kGateSlotGap * offset, kGateSlotsY))->setTag(kGateSlotTag + i);
    }
    for (int d = 0; d <= 9; ++d) addSprite(root, keyImage(d), gateKeyPoint(d));
    // A key answers a tap that begins and ends on it; a touch anywhere else closes the gate. So a
    // random tapper must hit three keys in a row, about one chance in 250,000 of the screen's area.
    auto pressed = std::make_shared<int>(-1);
    gate_->onDown = [this, pressed](eng::Vec2 p) {
        *pressed = gateKeyAt(p);
        if (*pressed < 0) closeOverlay(gate_, "gate");  // a child's tap elsewhere: nothing opens
    };
    gate_->onUp = [this, pressed](eng::Vec2 p) {
        int key = *pressed;
        *pressed = -1;
        if (key >= 0 && gateKeyAt(p) == key) gateKey(key);
    };
    gate_->onCancel = [pressed] { *pressed = -1; };
    gate_->onBack = [this] { closeOverlay(gate_, "gate"); };
    showOverlay(gate_, "gate", {{"number", gateAnswer_}, {"lang", language}});
}

void OverlayHost::gateKey(int digit) {
    eng::Node* root = gate_->root.get();
    gateTyped_.push_back(static_cast<char>('0' + digit));
    size_t typed = gateTyped_.size();
    if (auto* slot = dynamic_cast<eng::Sprite*>(root->getChildByTag(kGateSlotTag + static_cast<int>(typed) - 1)))
        slot->setTexture(kImgGateSlotFull);
    if (typed < static_cast<size_t>(kGateDigits)) return;
    if (gateTyped_ == gateAnswer_) {
        gatePassed();
        return;
    }
    eng::trace(eng::TraceEvent("gate").boolean("answered", false).integer("wrong", gateWrong_ + 1));
    if (++gateWrong_ >= kGateTries) {
        closeOverlay(gate_, "gate");
        return;
    }
    gateTyped_.clear();
    for (int i = 0; i < kGateDigits; ++i) {
        if (auto* slot = dynamic_cast<eng::Sprite*>(root->getChildByTag(kGateSlotTag + i)))
            slot->setTexture(kImgGateSlot);
    }
}

std::string OverlayHost::gateAnswerForTests() const { return gateShown() ? gateAnswer_ : std::string(); }

void OverlayHost::gatePassed() {
    std::string url = gateUrl_;
    closeOverlay(gate_, "gate");
    openNow(url);
}

void OverlayHost::openNow(const std::string& url) {
    if (const char* why = urlRefusal(url)) {
        eng::trace(eng::TraceEvent("open").str("url", url).boolean("opened", false).str("why", why));
        eng::log("overlay host: refused to open %s (%s; only http and https addresses with a host open)",
                 escapedForLog(url).c_str(), why);
        return;
    }
    if (options_.opener) {
        eng::trace(eng::TraceEvent("open").str("url", url).boolean("opened", true));
        options_.opener(url);
        return;
    }
    if (options_.headless) {
        eng::trace(eng::TraceEvent("open").str("url", url).boolean("opened", false).str("why", "headless"));
        return;
    }
    eng::trace(eng::TraceEvent("open").str("url", url).boolean("opened", true));
    startOpener(url);
}

// ---- Installation -----------------------------------------------------------------------------------

OverlayHost& installOverlayHost(OverlayHost::Options options) {
    installed() = std::make_unique<OverlayHost>(std::move(options));
    OverlayHost* h = installed().get();
    auto registry = std::make_unique<eng::FunctionHostRegistry>();
    const std::string cls = game::AppActivityClassName;
    registry->addVoid(cls, game::kHostOpenUrl, game::kHostOpenUrlSig,
                      [h](const std::string* arg) { h->openURL(arg ? *arg : std::string()); });
    registry->addVoid(cls, game::kHostFullScreenAd, game::kHostVoidSig,
                      [h](const std::string*) { h->showFullScreenAd(); });
    registry->addVoid(cls, game::kHostRewardedVideo, game::kHostVoidSig,
                      [h](const std::string*) { h->showRewardedVideo(); });
    registry->addFloat(cls, game::kHostAdScaleRatio, game::kHostFloatSig, [h] { return h->getAdScaleRatio(); });
    eng::setHostMethods(std::move(registry));
    return *h;
}

OverlayHost* overlayHost() { return installed().get(); }

}  // namespace host
