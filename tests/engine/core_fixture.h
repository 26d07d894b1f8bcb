// Shared set-up of the engine core tests: a fresh scene manager with a running scene, stepped on
// the virtual clock by hand.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace core_test {

// Gives each test a new scene manager with one scene running, lets it move time on frame by frame,
// and checks for leaked objects at the end. SetUp records the count of live objects and TearDown
// drops the manager and compares, so a derived fixture that fills other caches has to empty them
// before it calls this TearDown. The helpers after it turn case names into test names and stand in
// for a renderer.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::SceneManager::resetInstance();
        // Taken after the reset and before the scene is made, so neither leftovers of an earlier
        // manager nor this test's own objects count towards it.
        baseline_ = eng::Ref::liveObjects();
        sm().setFrameSize(eng::Size(480, 800));
        sm().setDesignResolution(eng::Size(768, 1024), eng::FitPolicy::ExactFit);
        scene_ = eng::Scene::create();
        sm().runWithScene(scene_);
        step(1);
        ASSERT_EQ(sm().getRunningScene(), scene_);
    }

    void TearDown() override {
        // Has to come before the count, or what the manager still holds would show up as leaks.
        eng::SceneManager::resetInstance();
        EXPECT_EQ(eng::Ref::liveObjects(), baseline_) << "objects left alive after the test";
    }

    static eng::SceneManager& sm() { return eng::SceneManager::instance(); }

    static void step(int frames) {
        for (int i = 0; i < frames; ++i) sm().stepFrame(nullptr);
    }

    // A running node added to the scene.
    eng::Node* addNode(eng::Vec2 position = {}, eng::Size size = {}) {
        eng::Node* n = eng::Node::create();
        n->setPosition(position);
        n->setContentSize(size);
        scene_->addChild(n);
        return n;
    }

    eng::Scene* scene_ = nullptr;
    size_t baseline_ = 0;
};

// Test names from the case tables' descriptions.
struct CaseName {
    // Works for any case type with a `name` member. "corner anchored" becomes "corner_anchored",
    // as gtest takes only letters, digits and underscores; names must still differ after that.
    template <class Info>
    std::string operator()(const Info& info) const {
        std::string s = info.param.name;
        for (char& ch : s) {
            // The cast keeps a negative char out of isalnum, where it would be undefined.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return s;
    }
};

// A renderer that draws nothing (drawing-order tests record from draw() overrides instead).
class NoRenderer : public eng::Renderer {
public:
    void drawQuad(const eng::Texture*, const eng::Quad&, eng::BlendFunc) override {}
    void drawColor(const eng::Quad&, eng::BlendFunc) override {}
    void pushScissor(const eng::Rect&) override {}
    void popScissor() override {}
    void flush() override {}
    void beginFrame(eng::Size, eng::Color4F) override {}
    void endFrame() override {}
    void setViewport(int, int) override {}
    void createCanvasTarget(eng::RenderTarget&) override {}
    void destroyCanvasTarget(eng::RenderTarget&) override {}
    void beginCanvas(eng::RenderTarget&, const eng::Color4F*) override {}
    void endCanvas(eng::RenderTarget&) override {}
    std::vector<uint8_t> readCanvas(const eng::RenderTarget&) override { return {}; }
    std::vector<uint8_t> readFrame(int& w, int& h) override {
        // A zero size matches the empty pixel list.
        w = h = 0;
        return {};
    }
    void releaseTexture(eng::Texture&) override {}
    bool isNull() const override { return true; }
    unsigned drawCallsLastFrame() const override { return 0; }
};

}  // namespace core_test
