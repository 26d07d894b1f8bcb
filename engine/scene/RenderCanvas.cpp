#include "engine/scene/RenderCanvas.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace eng {

namespace {
// Targets do not nest: one canvas at a time is drawn into.
const RenderCanvas* gDrawing = nullptr;
}  // namespace

bool RenderCanvas::startDrawing(const Color4F* clear) {
    if (drawing_) return false;
    if (gDrawing != nullptr) {
        logOnce("canvas:nested", "A canvas was begun while another one is drawn into: ignored (end the first)");
        return false;
    }
    if (Renderer* r = currentRenderer()) r->beginCanvas(target_, clear);
    drawing_ = true;
    gDrawing = this;
    return true;
}

RenderCanvas* RenderCanvas::create(int width, int height) {
    auto* c = new RenderCanvas();
    c->target_.width = width > 0 ? width : 1;
    c->target_.height = height > 0 ? height : 1;
    c->setAnchorPoint(Vec2(0.5f, 0.5f));
    c->setContentSize(Size(static_cast<float>(c->target_.width), static_cast<float>(c->target_.height)));
    c->texture_ = Texture::createForTarget(c->target_.width, c->target_.height);
    if (Renderer* r = currentRenderer()) r->createCanvasTarget(c->target_);
    c->autorelease();
    return c;
}

RenderCanvas::~RenderCanvas() {
    if (gDrawing == this) end();
    // The stand-in texture must not free the target's texture: the renderer does that below.
    if (texture_) texture_->setBackendHandle(0, 0);
    texture_.reset();
    Renderer* r = currentRenderer();
    if (r != nullptr && target_.owner == r->id()) r->destroyCanvasTarget(target_);
}

void RenderCanvas::begin() { startDrawing(nullptr); }

void RenderCanvas::beginWithClear(Color4F clear) { startDrawing(&clear); }

void RenderCanvas::drawNode(Node* node) {
    Renderer* r = currentRenderer();
    if (!drawing_ || r == nullptr || node == nullptr) return;
    if (!r->isNull() && target_.owner != r->id()) return;  // the backend could not make this target
    // The canvas's own node space is its pixel space; the drawn node sits in the canvas's parent.
    node->visit(*r, nodeToParentTransform().inverse());
}

void RenderCanvas::end() {
    if (!drawing_) return;
    drawing_ = false;
    gDrawing = nullptr;
    if (Renderer* r = currentRenderer()) r->endCanvas(target_);
}

void RenderCanvas::clear(Color4F color) {
    if (startDrawing(&color)) end();
}

std::vector<uint8_t> RenderCanvas::readPixels() const {
    Renderer* r = currentRenderer();
    return r != nullptr ? r->readCanvas(target_) : std::vector<uint8_t>();
}

void RenderCanvas::draw(Renderer& renderer, const AffineTransform& transform) const {
    if (target_.owner != renderer.id() || target_.texture == 0 || !texture_) return;
    texture_->setBackendHandle(target_.texture, target_.owner);
    // The target's rows run bottom to top, so the texture is sampled upside down.
    renderer.drawQuad(
        texture_.get(),
        makeQuad(transform, Rect(0, 0, static_cast<float>(target_.width), static_cast<float>(target_.height)),
                 getColor(), getOpacity(), 0, 1, 1, 0),
        BlendFunc::premultiplied());
}

}  // namespace eng
