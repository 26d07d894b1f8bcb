/*
 * Creates layers that take the window size unless given another, and paints the coloured kind as
 * one quad. Both kinds are handed to autorelease before being returned. At draw time the content
 * size gives four local corners, which the node's transform carries to their final place.
 */
#include "engine/scene/Layer.h"

#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"

namespace eng {

Layer::Layer() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setPositionNamesCorner(true);
}

Layer* Layer::create() {
    auto* layer = new Layer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool Layer::init() {
    setContentSize(SceneManager::instance().getWinSize());
    return true;
}

ColorLayer* ColorLayer::create(Color4B color) { return create(color, SceneManager::instance().getWinSize()); }

ColorLayer* ColorLayer::create(Color4B color, Size size) {
    auto* layer = new ColorLayer();
    // init sets the window size, so the requested size must be applied after it.
    layer->init();
    layer->setContentSize(size);
    layer->fill_ = color;
    layer->autorelease();
    return layer;
}

void ColorLayer::draw(Renderer& renderer, const AffineTransform& transform) const {
    const Size s = getContentSize();
    Quad q;
    q.corners[0] = transform.apply(Vec2(0, 0));
    q.corners[1] = transform.apply(Vec2(s.width, 0));
    q.corners[2] = transform.apply(Vec2(s.width, s.height));
    q.corners[3] = transform.apply(Vec2(0, s.height));
    // The layer's own opacity scales the fill's alpha.
    const unsigned alpha = static_cast<unsigned>(fill_.a) * getOpacity() / 255u;
    // The division truncates: fill alpha 200 at opacity 128 gives 25600 / 255 = 100.
    q.color = Color4B{fill_.r, fill_.g, fill_.b, static_cast<uint8_t>(alpha)};
    renderer.drawColor(q, BlendFunc::straightAlpha());
}

}  // namespace eng
