#include "engine/scene/MirroredSurround.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"

namespace eng {

MirroredSurround* MirroredSurround::attachTo(Node* background, int columns, float strip, float reach) {
    auto* sprite = dynamic_cast<Sprite*>(background);
    if (!sprite) return nullptr;
    auto* surround = new (std::nothrow) MirroredSurround();
    if (!surround) return nullptr;
    surround->autorelease();
    surround->columns_ = std::max(0, columns);
    surround->strip_ = std::clamp(strip, 0.01f, 1.0f);
    surround->reach_ = std::max(0.0f, reach);
    surround->setAnchorPoint(Vec2(0, 0));
    surround->setPosition(Vec2(0, 0));
    surround->setContentSize(sprite->getContentSize());
    surround->setDrawsInBands(true);
    // Drawn before the background itself; the copies never overlap it.
    sprite->addChild(surround, -1);
    return surround;
}

void MirroredSurround::draw(Renderer& renderer, const AffineTransform& transform) const {
    const auto* sprite = dynamic_cast<const Sprite*>(getParent());
    if (!drawingBands() || !sprite || !sprite->getTexture() || sprite->getOpacity() == 0) return;
    const Size size = sprite->getContentSize();
    const Size frame = SceneManager::instance().getFrameSize();
    // One piece: the texture rows [v0, v1] (0 top) of the image, drawn into the local rectangle
    // `cell`, mirrored across x and / or y.
    auto piece = [&](Rect cell, float v0, float v1, bool mirrorX, bool mirrorY) {
        AffineTransform place;
        place.a = (mirrorX ? -1.0f : 1.0f) * cell.size.width / size.width;
        place.d = (mirrorY ? -1.0f : 1.0f) * cell.size.height / (size.height * (v1 - v0));
        place.tx = mirrorX ? cell.maxX() : cell.minX();
        // The rows' own rectangle starts at y = (1 - v1) * height in the image.
        const float rowsBottom = (1.0f - v1) * size.height;
        place.ty = (mirrorY ? cell.maxY() : cell.minY()) - place.d * rowsBottom;
        const Rect rows(0, rowsBottom, size.width, size.height * (v1 - v0));
        const AffineTransform toFrame = transform * place;
        const Rect box = toFrame.apply(rows);
        // Half a pixel inside the frame at least, else the piece is not seen.
        const float w = std::min(box.maxX(), frame.width) - std::max(box.minX(), 0.0f);
        const float h = std::min(box.maxY(), frame.height) - std::max(box.minY(), 0.0f);
        if (w < 0.5f || h < 0.5f) return;
        renderer.drawQuad(sprite->getTexture(),
                          makeQuad(toFrame, rows, sprite->getColor(), sprite->getOpacity(), 0, v0, 1, v1),
                          sprite->getBlendFunc());
    };
    const float stripHeight = size.height * strip_;
    const int strips = static_cast<int>(std::ceil(reach_ / strip_));
    for (int i = -columns_; i <= columns_; ++i) {
        const bool mirrorX = (i % 2) != 0;
        const float x = static_cast<float>(i) * size.width;
        if (i != 0) piece(Rect(x, 0, size.width, size.height), 0, 1, mirrorX, false);
        // Above: the top strip, mirrored first; below: the bottom strip likewise.
        for (int k = 0; k < strips; ++k) {
            const bool mirrorY = (k % 2) == 0;
            piece(Rect(x, size.height + stripHeight * static_cast<float>(k), size.width, stripHeight), 0, strip_,
                  mirrorX, mirrorY);
            piece(Rect(x, -stripHeight * static_cast<float>(k + 1), size.width, stripHeight), 1 - strip_, 1, mirrorX,
                  mirrorY);
        }
    }
}

}  // namespace eng
