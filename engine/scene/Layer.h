// A layer has the design size as content size. Its position names its lower-left corner while it
// scales and rotates about its centre.
#pragma once

#include "engine/scene/Node.h"

namespace eng {

class Layer : public Node {
public:
    static Layer* create();
    // Engine-side initialisation; game screens call it first from their own initialiser.
    virtual bool init();
    std::string describeClass() const override { return "Layer"; }

protected:
    Layer();
};

// A layer filled with one colour (host overlays, dimming).
class ColorLayer : public Layer {
public:
    static ColorLayer* create(Color4B color);
    static ColorLayer* create(Color4B color, Size size);
    void draw(Renderer& renderer, const AffineTransform& transform) const override;
    std::string describeClass() const override { return "ColorLayer"; }

private:
    Color4B fill_;
};

}  // namespace eng
