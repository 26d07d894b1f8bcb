// A headless runner for tests: null renderer (or GL), the virtual clock, the recording audio
// backend and a fresh store in a temporary folder. Touch points are design points (origin bottom
// left, before any layer's scale).
#pragma once

#include <memory>
#include <string>

#include "engine/base/Geometry.h"

namespace eng {

class Application;
class RecordingAudioEngine;
class Node;
class Scene;

class TestRunner {
public:
    struct Options {
        bool gl = false;  // headless GL instead of the null renderer
        int windowWidth = 480, windowHeight = 800;
        uint64_t seed = 1;
        std::string dataFolder;  // "" = a new temporary folder
    };
    TestRunner();
    explicit TestRunner(const Options& o);
    ~TestRunner();

    // Launches the application (takes ownership).
    void launch(Application* app);
    void step(int frames = 1);
    void runFor(double seconds);  // round(60 * seconds) frames
    // Runs until the running scene's first child is of class `name` or `limit` seconds pass.
    bool runUntilScene(const std::string& name, double limit = 30.0);

    void down(int id, Vec2 p);
    void move(int id, Vec2 p);
    void up(int id, Vec2 p);
    void cancel(int id, Vec2 p);
    // Down, one frame, up, one frame.
    void tap(Vec2 p);
    // Down at a, n moves of one frame each along the line, up at b.
    void drag(Vec2 a, Vec2 b, int moves);
    void back();
    void background();
    void foreground();
    void resize(int w, int h);

    RecordingAudioEngine& audio();
    Scene* runningScene() const;
    // The running scene's first child (the screen), or null.
    Node* screen() const;
    template <class T>
    T* screenAs() const { return dynamic_cast<T*>(screen()); }
    const std::string& dataFolder() const { return data_; }

private:
    std::string data_;
    bool ownsData_ = false;
    std::unique_ptr<Application> app_;
    RecordingAudioEngine* audio_ = nullptr;
    int nextFrameInput_ = 0;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
