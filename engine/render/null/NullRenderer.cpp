// The renderer without pixels: screens run headless with it. It keeps the batching arithmetic, so
// draw-call counts match what the GL backend would issue for the same frame with its savings off
// (with them, images with meshes and quads that draw nothing batch otherwise).
#include "engine/render/RenderBackends.h"
#include "engine/render/Texture.h"

namespace eng {

namespace {

class NullRenderer final : public Renderer {
public:
    void drawQuad(const Texture* texture, const Quad&, BlendFunc blend) override { count(texture, blend); }
    void drawColor(const Quad&, BlendFunc blend) override { count(nullptr, blend); }
    void pushScissor(const Rect&) override { breakBatch(); }
    void popScissor() override { breakBatch(); }
    void flush() override { breakBatch(); }

    void beginFrame(Size, Color4F) override {
        calls_ = 0;
        breakBatch();
    }
    void endFrame() override {
        breakBatch();
        lastFrameCalls_ = calls_;
    }
    void setViewport(int, int) override {}

    void createCanvasTarget(RenderTarget&) override {}
    void destroyCanvasTarget(RenderTarget&) override {}
    void beginCanvas(RenderTarget&, const Color4F*) override { breakBatch(); }
    void endCanvas(RenderTarget&) override { breakBatch(); }
    std::vector<uint8_t> readCanvas(const RenderTarget&) override { return {}; }
    std::vector<uint8_t> readFrame(int& width, int& height) override {
        width = 0;
        height = 0;
        return {};
    }
    void releaseTexture(Texture&) override {}
    bool isNull() const override { return true; }
    unsigned drawCallsLastFrame() const override { return lastFrameCalls_; }

private:
    void count(const Texture* texture, BlendFunc blend) {
        if (!open_ || texture != texture_ || !(blend == blend_)) {
            ++calls_;
            open_ = true;
            texture_ = texture;
            blend_ = blend;
        }
    }
    void breakBatch() { open_ = false; }

    bool open_ = false;
    const Texture* texture_ = nullptr;
    BlendFunc blend_;
    unsigned calls_ = 0;
    unsigned lastFrameCalls_ = 0;
};

}  // namespace

std::unique_ptr<Renderer> createNullRenderer() { return std::make_unique<NullRenderer>(); }

}  // namespace eng
