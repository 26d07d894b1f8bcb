// Helpers for the shell, screen and host tests: a launched game on the virtual clock with the
// recording audio backend, a fresh store and a recording fake host.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/diagnostics/Trace.h"
#include "engine/hostmethods/HostMethods.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/TestRunner.h"
#include "game/shell/BridgeClass.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameState.h"

namespace shelltest {

// A folder for a store that outlives one runner (a restart of the process), removed at the end.
struct TempFolder {
    std::string path;
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pan-and-plate-shell-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    eng::TestRunner::Options options() const {
        eng::TestRunner::Options o;
        o.dataFolder = path;
        return o;
    }
};

// A host that records the game's calls; the ratio it reports is set by the test.
struct FakeHost {
    int fullScreenAds = 0;
    int rewardedVideos = 0;
    std::vector<std::string> urls;
    float ratio = 0.0f;
    eng::FunctionHostRegistry* registry = nullptr;

    // Installs itself as the engine's host registry (the object must outlive the test).
    void install() {
        auto r = std::make_unique<eng::FunctionHostRegistry>();
        const std::string cls = game::AppActivityClassName;
        r->addVoid(cls, game::kHostOpenUrl, game::kHostOpenUrlSig,
                   [this](const std::string* a) { urls.push_back(a ? *a : "<null>"); });
        r->addVoid(cls, game::kHostFullScreenAd, game::kHostVoidSig, [this](const std::string*) { ++fullScreenAds; });
        r->addVoid(cls, game::kHostRewardedVideo, game::kHostVoidSig, [this](const std::string*) { ++rewardedVideos; });
        r->addFloat(cls, game::kHostAdScaleRatio, game::kHostFloatSig, [this] { return ratio; });
        registry = r.get();
        eng::setHostMethods(std::move(r));
    }
};

// Collects the engine's log lines.
struct LogCapture {
    struct Line {
        std::string text, tag;
        eng::LogPriority priority;
        bool platform;
    };
    std::vector<Line> lines;
    int id = -1;
    LogCapture() {
        id = eng::addLogSink(
            [](void* user, const char* text, const char* tag, eng::LogPriority p, bool platform) {
                static_cast<LogCapture*>(user)->lines.push_back({text ? text : "", tag ? tag : "", p, platform});
            },
            this);
    }
    ~LogCapture() { eng::removeLogSink(id); }
    int count(const std::string& text) const {
        int n = 0;
        for (const Line& l : lines) n += l.text == text ? 1 : 0;
        return n;
    }
};

// The trace lines with a given event name (the trace is kept in memory for the test).
inline std::vector<std::string> traceLines(const std::string& ev) {
    std::vector<std::string> out;
    for (const std::string& line : eng::Trace::instance().lines()) {
        if (line.find("\"ev\":\"" + ev + "\"") != std::string::npos) out.push_back(line);
    }
    return out;
}

// The design point (what a finger reports) at the middle of a node's box.
inline eng::Vec2 pointOn(const eng::Node* node) {
    eng::Rect box = node->getBoundingBox();
    eng::Vec2 middle(box.midX(), box.midY());
    return node->getParent() ? node->getParent()->convertToWorldSpace(middle) : middle;
}

inline std::string fileOf(const eng::Node* node) {
    auto* sprite = dynamic_cast<const eng::Sprite*>(node);
    return sprite ? sprite->getFileName() : std::string();
}

// A launched game: fresh store (or `dataFolder`), fresh game state, a fake host.
class Game : public ::testing::Test {
protected:
    void SetUp() override {
        game::resetGameState();
        eng::resetLogOnce();
        eng::Trace::instance().keepInMemory(true);
        eng::Trace::instance().clear();
        exits = 0;
        game::setEndGameHandler([this] { ++exits; });
    }
    void TearDown() override {
        runner.reset();
        game::resetGameState();
        eng::setHostMethods(std::make_unique<eng::FunctionHostRegistry>());
        eng::Trace::instance().clear();
    }

    // Launches on the splash screen (code 0) or on the loading screen towards `code`.
    void launch(game::SceneCode code = 0, eng::TestRunner::Options options = {}) {
        runner.reset();  // one runner at a time: each resets the engine's global state
        runner = std::make_unique<eng::TestRunner>(options);
        host.install();
        runner->launch(new game::GameApp(code));
    }
    // Launches towards a screen and runs until it shows.
    void launchAt(game::SceneCode code, const std::string& screenClass, eng::TestRunner::Options options = {}) {
        launch(code, options);
        ASSERT_TRUE(runner->runUntilScene(screenClass, 10.0)) << screenClass;
    }
    std::string screenName() const {
        eng::Node* s = runner->screen();
        return s ? s->describeClass() : std::string("<none>");
    }
    void tapOn(const eng::Node* node) { runner->tap(pointOn(node)); }

    std::unique_ptr<eng::TestRunner> runner;
    FakeHost host;
    int exits = 0;
};

}  // namespace shelltest
