/*
 * Surrounds a background sprite with separately painted strips that show only in the bands beside
 * the design. File names, loaded textures and rectangles share one index, so the order in which
 * the names are made has to match the way a rectangle is worked out from its index. While the node
 * runs, each update loads the strips that show in the frame and releases the rest; drawing uses
 * what is loaded and changes nothing. The sprite is looked up as the parent at draw time, so its
 * current colour, opacity and blend function carry over to the strips.
 */
#include "engine/scene/PaintedBands.h"

#include <algorithm>
#include <new>

#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"

namespace eng {

std::vector<std::string> PaintedBands::stripFiles(const std::string& backgroundFile, BandLayout layout) {
    std::string stem = backgroundFile;
    if (const size_t dot = stem.rfind('.'); dot != std::string::npos) stem.resize(dot);
    std::vector<std::string> files;
    for (int k = 1; k <= layout.sides; ++k) {
        files.push_back("Band_" + stem + "_L" + std::to_string(k) + ".png");
        files.push_back("Band_" + stem + "_R" + std::to_string(k) + ".png");
    }
    files.push_back("Band_" + stem + "_T.png");
    files.push_back("Band_" + stem + "_B.png");
    return files;
}

PaintedBands* PaintedBands::attachTo(Sprite* background, BandLayout layout) {
    if (!background || background->getFileName().empty()) return nullptr;
    auto* bands = new (std::nothrow) PaintedBands();
    if (!bands) return nullptr;
    bands->autorelease();
    // A negative count has to become 0 here: stripRect turns it into an unsigned number and would
    // take every index for a side strip.
    layout.sides = std::max(0, layout.sides);
    bands->layout_ = layout;
    bands->files_ = stripFiles(background->getFileName(), layout);
    bands->strips_.resize(bands->files_.size());
    bands->setAnchorPoint(Vec2(0, 0));
    bands->setPosition(Vec2(0, 0));
    bands->setContentSize(background->getContentSize());
    bands->setDrawsInBands(true);
    // Drawn before the background itself; the strips never overlap it.
    background->addChild(bands, -1);
    return bands;
}

Rect PaintedBands::stripRect(size_t i) const {
    const Size size = getContentSize();
    const size_t sideStrips = static_cast<size_t>(layout_.sides) * 2;
    // With 3 sides of width 384, index 2 is L2 at x = -768 and index 3 is R2 at the picture's
    // width + 384; 6 is the top, 7 the bottom.
    if (i < sideStrips) {
        const float k = static_cast<float>(i / 2);
        const float x = (i % 2 == 0) ? -layout_.side * (k + 1) : size.width + layout_.side * k;
        return Rect(x, 0, layout_.side, size.height);
    }
    return i == sideStrips ? Rect(0, size.height, size.width, layout_.top)
                           : Rect(0, -layout_.top, size.width, layout_.top);
}

bool PaintedBands::shown(size_t i) const {
    const SceneManager& sm = SceneManager::instance();
    const Size frame = sm.getFrameSize();
    const Rect box = (sm.designToFrame() * nodeToWorldTransform()).apply(stripRect(i));
    // Negative when the strip lies wholly beside the frame, which fails the test below.
    const float w = std::min(box.maxX(), frame.width) - std::max(box.minX(), 0.0f);
    const float h = std::min(box.maxY(), frame.height) - std::max(box.minY(), 0.0f);
    return w >= 0.5f && h >= 0.5f;
}

void PaintedBands::onEnter() {
    Node::onEnter();
    // Loads at once, without waiting for the first scheduled update.
    update(0);
    scheduleUpdate();
}

void PaintedBands::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void PaintedBands::update(float) {
    for (size_t i = 0; i < strips_.size(); ++i) {
        if (!shown(i)) {
            strips_[i].reset();
        } else if (!strips_[i]) {
            strips_[i] = TextureCache::instance().get(files_[i]);
        }
    }
}

void PaintedBands::draw(Renderer& renderer, const AffineTransform& transform) const {
    const auto* sprite = dynamic_cast<const Sprite*>(getParent());
    if (!drawingBands() || !sprite || sprite->getOpacity() == 0) return;
    for (size_t i = 0; i < strips_.size(); ++i) {
        if (!strips_[i] || !shown(i)) continue;
        renderer.drawQuad(strips_[i].get(),
                          makeQuad(transform, stripRect(i), sprite->getColor(), sprite->getOpacity(), 0, 0, 1, 1),
                          sprite->getBlendFunc());
    }
}

}  // namespace eng
