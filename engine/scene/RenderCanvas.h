// A W x H RGBA target placed like a sprite (anchor 0.5, 0.5). Nodes drawn into it use their transform
// relative to the canvas's parent, so a snapshot lies exactly over the live sprites. A node without a
// parent of its own (a brush stamp) is placed in the coordinates of the canvas's parent.
#pragma once

#include <vector>

#include "engine/base/Color.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Node.h"

namespace eng {

class Texture;

class RenderCanvas : public Node {
public:
    static RenderCanvas* create(int width, int height);

    // Begin drawing into the canvas, clearing it first (to a straight-alpha colour) or keeping what it
    // holds. With the null renderer (or none) all of this is a no-op. Canvases do not nest: beginning
    // one while another is drawn into is logged and ignored.
    void begin();
    void beginWithClear(Color4F clear);
    // Draws `node` (and its children) with its current image, position, scale, rotation, opacity,
    // placed by its node-to-parent transform in the coordinates of the canvas's parent (whether or not
    // `node` has a parent of its own). Only between begin and end.
    void drawNode(Node* node);
    // Ends drawing; what was drawn is in the canvas when this returns (the flush happens here).
    void end();
    // Clears at once (not while this canvas is being drawn into).
    void clear(Color4F color);
    bool isDrawing() const { return drawing_; }

    int pixelWidth() const { return target_.width; }
    int pixelHeight() const { return target_.height; }
    // RGBA rows, bottom row first (tests; empty with the null renderer).
    std::vector<uint8_t> readPixels() const;

    // The offscreen target the renderer draws into.
    const RenderTarget& target() const { return target_; }

    std::string describeClass() const override { return "RenderCanvas"; }
    void draw(Renderer& renderer, const AffineTransform& transform) const override;

protected:
    RenderCanvas() = default;
    ~RenderCanvas() override;

private:
    // Begins unless this or another canvas is already being drawn into (targets do not nest).
    bool startDrawing(const Color4F* clear);

    RenderTarget target_;
    bool drawing_ = false;
    mutable RefPtr<Texture> texture_;  // stands for the target's texture when the canvas is drawn
};

}  // namespace eng
