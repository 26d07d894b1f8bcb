// Fills the bands a ShowAll fit leaves beside the design with pictures painted for them: more of the
// background's own place, drawn by the art's generator from the background's sources, so nothing in
// them is a copy of the picture and nothing stands in them twice. A child of the background sprite
// "NAME.png" that draws, around it, the strips "Band_NAME_L1.png" (the first strip left of the
// picture) to "_L<sides>" outwards, "_R1" to "_R<sides>" on the right, "_T" above and "_B" below,
// each of the layout's size in the picture's units (one unit per pixel of the single-density set).
// A strip is loaded only while the frame shows some of it, and let go when it no longer does: a
// window of the design's own shape holds none, a square one the two strips beside the picture. It
// draws only in the band pass and takes no touches (its content rectangle is the sprite's).
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace eng {

class Sprite;

struct BandLayout {
    float side = 384;  // width of each strip left and right of the picture
    int sides = 3;     // strips on each side
    float top = 272;   // height of the strip above and of the one below
};

class PaintedBands : public Node {
public:
    // Adds the bands to `background` (drawn before it, z -1); null when it has no file name.
    static PaintedBands* attachTo(Sprite* background, BandLayout layout = {});
    // The strip images of a background's file ("CommonBG.png" -> "Band_CommonBG_L1.png", ...), in
    // the order the strips are kept.
    static std::vector<std::string> stripFiles(const std::string& backgroundFile, BandLayout layout = {});

    std::string describeClass() const override { return "PaintedBands"; }
    void onEnter() override;
    void onExit() override;
    // Loads the strips the frame shows now and lets go of the others (a window may change shape).
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform) const override;

private:
    PaintedBands() = default;
    // Strip i's rectangle in the picture's coordinates (origin lower left, y up).
    Rect stripRect(size_t i) const;
    // Whether at least half a frame pixel of strip i shows in the frame (in both directions).
    bool shown(size_t i) const;

    BandLayout layout_;
    std::vector<std::string> files_;
    std::vector<RefPtr<Texture>> strips_;
};

}  // namespace eng
