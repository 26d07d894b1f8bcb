// A textured quad. Content size is the image's size (one design unit per pixel), anchor (0.5, 0.5).
#pragma once

#include <string>

#include "engine/render/BlendFunc.h"
#include "engine/scene/Node.h"

namespace eng {

class Texture;

class Sprite : public Node {
public:
    // From an image file of the asset folder. A missing or broken image gives a placeholder texture
    // (logged once by the texture cache); the sprite is still created.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture* texture);

    // Replaces the image: keeps position, scale and anchor, takes the new image's size.
    void setTexture(const std::string& file);
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_.get(); }
    // The file name the image came from ("" for a texture made in code).
    const std::string& getFileName() const;

    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc getBlendFunc() const { return blend_; }
    void setFlippedX(bool f) { flippedX_ = f; }
    void setFlippedY(bool f) { flippedY_ = f; }

    std::string describeClass() const override { return "Sprite"; }
    void draw(Renderer& renderer, const AffineTransform& transform) const override;

protected:
    Sprite();
    ~Sprite() override;

private:
    RefPtr<Texture> texture_;
    BlendFunc blend_ = BlendFunc::premultiplied();
    bool flippedX_ = false;
    bool flippedY_ = false;
};

}  // namespace eng
