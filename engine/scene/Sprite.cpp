/*
 * Draws one texture as a quad that fills the node's content box. Both create functions go through
 * setTexture(), which ties the content size to the texture, and draw() builds the quad from that
 * size, the colour, the opacity and the flips.
 */
#include "engine/scene/Sprite.h"

#include <utility>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace eng {

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite::~Sprite() = default;

Sprite* Sprite::create(const std::string& file) {
    auto* s = new Sprite();
    s->setTexture(file);
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    auto* s = new Sprite();
    s->setTexture(texture);
    s->autorelease();
    return s;
}

void Sprite::setTexture(const std::string& file) { setTexture(TextureCache::instance().get(file)); }

void Sprite::setTexture(Texture* texture) {
    texture_ = texture;
    // Overwrites a size set by hand; a null texture leaves an empty box.
    setContentSize(texture != nullptr ? texture->size() : Size());
}

const std::string& Sprite::getFileName() const {
    // Static because the function returns a reference.
    static const std::string none;
    return texture_ ? texture_->fileName() : none;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform) const {
    if (!texture_) return;
    const Size size = getContentSize();
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    // Swapping the texture coordinates mirrors the image in place; the quad's corners do not move.
    if (flippedX_) std::swap(u0, u1);
    if (flippedY_) std::swap(v0, v1);
    renderer.drawQuad(
        texture_.get(),
        makeQuad(transform, Rect(0, 0, size.width, size.height), getColor(), getOpacity(), u0, v0, u1, v1), blend_);
}

}  // namespace eng
