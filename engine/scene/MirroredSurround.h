// Continues a background into the bands a ShowAll fit leaves beside the design: a child of the
// background sprite that draws the sprite's image again around it, mirrored at every edge, so the
// picture runs on without a seam and nothing is stretched. Beside the sprite (left and right) whole
// copies are drawn, alternately mirrored; above and below only the image's edge strip, mirrored
// again and again (a wall's tiles, the grass), so no second window or table hangs over the first.
// Copies wholly outside the frame are not drawn, so a frame of the design's own shape costs nothing.
// It takes no touches (its content rectangle is the sprite's).
#pragma once

#include "engine/scene/Node.h"

namespace eng {

class MirroredSurround : public Node {
public:
    // Adds the surround to `background` (a Sprite): `columns` whole copies on each side, and above
    // and below strips of `strip` of the image's height reaching `reach` of its height.
    static MirroredSurround* attachTo(Node* background, int columns = 2, float strip = 0.05f, float reach = 0.35f);

    std::string describeClass() const override { return "MirroredSurround"; }
    void draw(Renderer& renderer, const AffineTransform& transform) const override;

private:
    MirroredSurround() = default;
    int columns_ = 2;
    float strip_ = 0.05f;
    float reach_ = 0.35f;
};

}  // namespace eng
