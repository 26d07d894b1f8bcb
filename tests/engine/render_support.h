// Helpers of the render tests: a temporary asset folder with PNG files made in code, a headless GL
// fixture, and pixel access.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Assets.h"
#include "engine/base/Color.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"

namespace rtest {

// A folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pp-render-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    void writeBytes(const std::string& name, const std::string& bytes) const {
        std::ofstream f(file(name), std::ios::binary);
        f << bytes;
    }
    // A PNG of straight-alpha colours given per pixel (x from the left, y from the top).
    void writePng(const std::string& name, int w, int h, const std::function<eng::Color4B(int, int)>& colour) const {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const eng::Color4B c = colour(x, y);
                uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        }
        ASSERT_TRUE(eng::writePng(file(name), w, h, px.data())) << name;
    }
    void writeSolidPng(const std::string& name, int w, int h, eng::Color4B c) const {
        writePng(name, w, h, [c](int, int) { return c; });
    }

private:
    std::string path_;
};

// Puts a temporary folder alone on the asset search path and empties the texture cache.
class AssetScope {
public:
    AssetScope() : saved_(eng::assetSearchPath()) {
        eng::setAssetSearchPath({folder.path()});
        eng::TextureCache::instance().clear();
        eng::resetLogOnce();
    }
    ~AssetScope() {
        eng::drainAutoreleasePool();
        eng::TextureCache::instance().clear();
        eng::setAssetSearchPath(saved_);
    }
    TempFolder folder;

private:
    std::vector<std::string> saved_;
};

// Collects log lines while alive.
class LogCapture {
public:
    LogCapture() {
        id_ = eng::addLogSink([](void* user, const char* text, const char*, eng::LogPriority,
                                 bool) { static_cast<LogCapture*>(user)->lines.emplace_back(text); },
                              this);
    }
    ~LogCapture() { eng::removeLogSink(id_); }
    size_t countContaining(const std::string& a, const std::string& b = {}) const {
        size_t n = 0;
        for (const auto& l : lines) {
            if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) ++n;
        }
        return n;
    }
    std::vector<std::string> lines;

private:
    int id_ = 0;
};

struct Rgba {
    int r, g, b, a;
};

// Pixels of a picture with rows in a known order.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> px;
    bool bottomRowFirst = false;

    // (x, y) with y from the bottom, as design coordinates run.
    Rgba at(int x, int y) const {
        const int row = bottomRowFirst ? y : height - 1 - y;
        const uint8_t* p = &px[(static_cast<size_t>(row) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

inline bool near(Rgba a, Rgba b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// A headless GL context and renderer of W x H pixels, with design size W x H (one unit per pixel).
class GLTest : public ::testing::Test {
protected:
    static constexpr int W = 200;
    static constexpr int H = 200;

    void SetUp() override {
        std::string error;
        context_ = eng::createHeadlessGLContext(W, H, error);
        if (!context_) GTEST_SKIP() << "headless GL unavailable: " << error;
        renderer_ = eng::createGLRenderer();
        renderer_->setViewport(W, H);
        previous_ = eng::currentRenderer();
        eng::setCurrentRenderer(renderer_.get());
    }
    void TearDown() override {
        eng::drainAutoreleasePool();
        if (renderer_) eng::setCurrentRenderer(previous_);
        renderer_.reset();
        context_.reset();
    }

    // The context lost and made again: the renderer that uploaded everything goes with it (as
    // between two runners of one program).
    void newContext() {
        eng::setCurrentRenderer(previous_);
        renderer_.reset();
        context_.reset();
        std::string error;
        context_ = eng::createHeadlessGLContext(W, H, error);
        ASSERT_TRUE(context_) << error;
        renderer_ = eng::createGLRenderer();
        renderer_->setViewport(W, H);
        eng::setCurrentRenderer(renderer_.get());
    }

    // One frame of `root` over a clear colour, read back.
    Picture frame(eng::Node* root, eng::Color4F clear = {0, 0, 0, 1}) {
        context_->bindDefaultFramebuffer();
        renderer_->beginFrame(eng::Size(W, H), clear);
        if (root != nullptr) root->visit(*renderer_, eng::AffineTransform::identity());
        renderer_->endFrame();
        Picture p;
        p.px = renderer_->readFrame(p.width, p.height);
        return p;
    }

    std::unique_ptr<eng::HeadlessGLContext> context_;
    std::unique_ptr<eng::Renderer> renderer_;
    eng::Renderer* previous_ = nullptr;
    AssetScope assets_;
};

}  // namespace rtest
