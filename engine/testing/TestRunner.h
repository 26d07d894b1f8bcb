// A headless runner for tests: null renderer (or GL), the virtual clock, the recording audio
// backend and a fresh store in a temporary folder (removed at the end). Touch points are design
// points (origin bottom left, before any layer's scale). Each TestRunner starts from clean global
// state (scene manager, texture cache, trace, random seed, exit request) and leaves it clean; the
// trace is kept in memory while it lives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace eng {

class Application;
class RecordingAudioEngine;
class Node;
class Runner;
class Scene;

class TestRunner {
public:
    struct Options {
        bool gl = false;             // headless GL instead of the null renderer (null renderer when EGL fails)
        bool drawEveryFrame = true;  // with GL: false draws only the frames a screenshot needs
        int windowWidth = 480, windowHeight = 800;
        uint64_t seed = 1;
        std::string dataFolder;  // "" = a new temporary folder
    };
    TestRunner();
    explicit TestRunner(const Options& o);
    ~TestRunner();
    TestRunner(const TestRunner&) = delete;
    TestRunner& operator=(const TestRunner&) = delete;

    // Calls initContextAttributes() and launch() (takes ownership). One application per runner.
    void launch(Application* app);
    void step(int frames = 1);
    void runFor(double seconds);  // round(60 * seconds) frames
    // Runs until the running scene's first child is of class `name` (checked before each frame) or
    // `limit` seconds pass; true when it got there.
    bool runUntilScene(const std::string& name, double limit = 30.0);

    // Queued for the next frame.
    void down(int id, Vec2 p);
    void move(int id, Vec2 p);
    void up(int id, Vec2 p);
    void cancel(int id, Vec2 p);
    // Finger 0: down, one frame, up, one frame.
    void tap(Vec2 p);
    // Finger 0: down at a, one frame; n moves along the line (the last one at b), one frame each;
    // up at b, one frame.
    void drag(Vec2 a, Vec2 b, int moves);
    // Each of these runs one frame.
    void back();
    void background();
    void foreground();
    void resize(int w, int h);

    RecordingAudioEngine& audio();
    Scene* runningScene() const;
    // The running scene's first child (the screen), or null.
    Node* screen() const;
    template <class T>
    T* screenAs() const {
        return dynamic_cast<T*>(screen());
    }
    const std::string& dataFolder() const { return data_; }

    // Frames run since the launch; the virtual time is frames() / 60 s.
    uint64_t frames() const;
    Runner& runner();
    // Whether the game asked to end (SceneManager::end() or requestExit()).
    bool ended() const;
    // Whether frames are drawn with real pixels (GL asked for and available).
    bool rendering() const;
    bool screenshot(const std::string& pngPath);
    // The running scene's node tree as JSON (see NodeDump.h).
    std::string dump() const;
    // Trace lines so far; with `ev` given, only the lines of that event ("scene", "sound", ...).
    std::vector<std::string> traceLines(const std::string& ev = {}) const;

private:
    std::string data_;
    bool ownsData_ = false;
    std::unique_ptr<Application> app_;
    RecordingAudioEngine* audio_ = nullptr;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
