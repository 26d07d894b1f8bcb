// The shared sprite, sound and sparkle functions of every screen.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

namespace game {

// A sprite from `file` added to `parent` with z-order `z` (no tag) at `position`, scaled.
eng::Sprite* createSprite(eng::Node* parent, const std::string& file, eng::Vec2 position, uint32_t z, float scaleX,
                          float scaleY);
// A file name from a pattern with one number ("Plate_%d.png", 3 -> "Plate_3.png").
std::string numberedFile(const char* pattern, int k);
// Plays an effect once (no loop, pitch 1, pan 0, gain 1); returns its handle.
unsigned playSound(const std::string& file);
// "Tap Button2.mp3": touching a food item or tool.
void TapItem();
// "Tap Button.mp3": touching a control.
void TapButton();
// The step sparkle (false: "Sparkle4.mp3" + "ActionComplete.plist" for 2 s at `position`) or the
// station-complete effect (true: "Sparkle9.mp3" + "ToolComplete.plist" without end at the centre).
void setParticle(eng::Node* parent, eng::Vec2 position, bool stationComplete);

}  // namespace game
