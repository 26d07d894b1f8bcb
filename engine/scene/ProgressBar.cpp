/*
 * Shows part of a sprite's image as one cropped quad: visibleRect() turns percentage, rate and
 * midpoint into a node-space rectangle, and draw() derives both corners and texture coordinates
 * from it, so the image is cut, not squeezed.
 */
#include "engine/scene/ProgressBar.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"

namespace eng {

ProgressBar* ProgressBar::create(Sprite* sprite) {
    auto* bar = new ProgressBar();
    bar->sprite_ = sprite;
    bar->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Taken once; draw() does not consult the sprite's size again.
    if (sprite != nullptr) bar->setContentSize(sprite->getContentSize());
    bar->autorelease();
    return bar;
}

void ProgressBar::setPercentage(float p) { percentage_ = std::clamp(p, 0.0f, 100.0f); }

Rect ProgressBar::visibleRect() const {
    const Size size = getContentSize();
    const float p = percentage_ / 100.0f;
    const float rx = std::clamp(rate_.x, 0.0f, 1.0f), ry = std::clamp(rate_.y, 0.0f, 1.0f);
    const float mx = std::clamp(midpoint_.x, 0.0f, 1.0f), my = std::clamp(midpoint_.y, 0.0f, 1.0f);
    // Rate 0 keeps an axis full at any percentage. With rate 1, midpoint 0.5, 25 percent and width
    // 200, fx is 0.25 and x runs from 75 to 125.
    const float fx = (1.0f - rx) + rx * p;
    const float fy = (1.0f - ry) + ry * p;
    return Rect(mx * (1.0f - fx) * size.width, my * (1.0f - fy) * size.height, fx * size.width, fy * size.height);
}

void ProgressBar::draw(Renderer& renderer, const AffineTransform& transform) const {
    if (!sprite_ || sprite_->getTexture() == nullptr) return;
    const Rect r = visibleRect();
    const Size size = getContentSize();
    if (r.size.width <= 0 || r.size.height <= 0 || size.width <= 0 || size.height <= 0) return;
    // Texture rows run top to bottom, node y bottom to top.
    const float u0 = r.minX() / size.width, u1 = r.maxX() / size.width;
    // The lowest quarter of the node samples v from 0.75 to 1.
    const float v0 = 1.0f - r.maxY() / size.height, v1 = 1.0f - r.minY() / size.height;
    // Opacities multiply on a 0 to 255 scale: 128 with 128 gives 64.
    const auto opacity = static_cast<uint8_t>(getOpacity() * sprite_->getOpacity() / 255);
    renderer.drawQuad(sprite_->getTexture(), makeQuad(transform, r, sprite_->getColor(), opacity, u0, v0, u1, v1),
                      sprite_->getBlendFunc());
}

}  // namespace eng
