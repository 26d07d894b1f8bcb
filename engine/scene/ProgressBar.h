// Progress bar of bar type around a sprite. Content size is the whole image. Per axis the visible
// fraction is (1 - rate) + rate * p / 100; the visible part starts at midpoint * (1 - fraction).
#pragma once

#include "engine/scene/Node.h"

namespace eng {

class Sprite;

class ProgressBar : public Node {
public:
    static ProgressBar* create(Sprite* sprite);

    // 0 to 100 (clamped).
    void setPercentage(float p);
    float getPercentage() const { return percentage_; }
    // midpoint (0, 0) grows from the left/bottom edge, (1, 1) from the right/top.
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    Vec2 getMidpoint() const { return midpoint_; }
    // (1, 0): changes along x only, (0, 1): along y only.
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    Vec2 getBarChangeRate() const { return rate_; }
    Sprite* getSprite() const { return sprite_.get(); }
    // The visible part in node coordinates (tests).
    Rect visibleRect() const;

    std::string describeClass() const override { return "ProgressBar"; }
    void draw(Renderer& renderer, const AffineTransform& transform) const override;

protected:
    ProgressBar() = default;

private:
    RefPtr<Sprite> sprite_;
    float percentage_ = 0.0f;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1.0f, 1.0f};
};

}  // namespace eng
