// Positions, timings and the level table of the frying station, in one place. Positions are in the
// screen layer's coordinates for the 768 x 1024 portrait design.
#pragma once

#include <cstdint>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "game/shell/ScreenFrame.h"

namespace game::fry {

// ---- Levels ----------------------------------------------------------------------------------------
struct Level {
    const char* rawImage;     // the food on the plate
    float plateScale;         // its scale on the plate (and while carried)
    const char* cookedImage;  // what the pan shows when the food is fried
    SceneCode next;           // where the next control leads
};
inline constexpr Level kLevels[4] = {
    {"Egg_1.png", 1.0f, "Egg_Yough_7.png", kSceneToaster},
    {"Meet_1.png", 1.0f, "Meet_2.png", kSceneToaster},
    {"SW_Tikki_1.png", 0.6f, "SW_Tikki_2.png", kSceneSandwich},
    {"HotDog_1.png", 0.6f, "HotDog_2.png", kSceneHotDog},
};
// The row of a level; a value outside 1 to 4 falls back to the egg.
inline const Level& level(int32_t whichLevel) {
    return kLevels[(whichLevel >= 1 && whichLevel <= 4) ? whichLevel - 1 : 0];
}

// Food you can watch cook: while the bar grows, the raw picture in the pan is tinted step by step from
// its own colours (white) toward this multiplier, which turns the raw picture's colours close to the
// cooked picture's (pink meat times it gives browned meat, the pale edge golden brown; red stays
// above green, or pale parts turn olive), so the swap to the cooked picture at 99 % is a small step.
// Index as kLevels.
inline constexpr eng::Color3B kCookedTint[4] = {
    {240, 222, 196},  // egg: the white firms up and turns a warm cream, as the golden-edged fried egg
    {175, 140, 78},   // steak: pink 0xe9707a -> 0xa03d25, its pale edge -> tan brown
    {175, 135, 74},   // patty: pink 0xe9707a -> 0xa03b24, its pale specks -> tan brown
    {196, 143, 67},   // sausage: 0xff8fb0 -> 0xc4502e
};
inline eng::Color3B warmTint(int32_t whichLevel, float percentage, float friedAt) {
    const eng::Color3B to = kCookedTint[(whichLevel >= 1 && whichLevel <= 4) ? whichLevel - 1 : 0];
    const float t = percentage <= 0 ? 0.0f : (percentage >= friedAt ? 1.0f : percentage / friedAt);
    auto mixTo = [t](uint8_t c) { return static_cast<uint8_t>(255.0f + (static_cast<float>(c) - 255.0f) * t + 0.5f); };
    return {mixTo(to.r), mixTo(to.g), mixTo(to.b)};
}

// ---- Layout (y of the top row gets layoutOffsetY added) -------------------------------------------
inline constexpr float kStoveY = 304;
inline constexpr eng::Vec2 kKnobPos{554, 184};
inline constexpr float kPanY = 399;
inline constexpr float kPanSlideFrom = 1000;  // the pan starts this far left of the centre
inline constexpr eng::Vec2 kPanContentPos{377, 368};
inline constexpr eng::Vec2 kBottlePos{166, 717};
inline constexpr eng::Vec2 kCapPos{166, 823};
inline constexpr eng::Vec2 kCapAsidePos{90, 590};
inline constexpr eng::Vec2 kOilLayerPos{387, 373};
inline constexpr uint8_t kOilLayerOpacity = 100;
inline constexpr uint8_t kBottleOilOpacity = 200;
inline constexpr eng::Vec2 kPlatePos{353, 626};
inline constexpr eng::Vec2 kSaltPos{552, 670};
inline constexpr eng::Vec2 kPepperPos{665, 650};
inline constexpr eng::Vec2 kShakerLayerPos{11.5f, 23.5f};
inline constexpr eng::Vec2 kSmokePos{369, 263};
inline constexpr eng::Vec2 kBubblePos{377, 370};
inline constexpr eng::Vec2 kBubblePosVar{150, 60};
inline constexpr float kSmokeScale = 0.5f;
inline constexpr int kSmokeParticles = 100;
inline constexpr int kBubbleParticles = 5;
inline constexpr float kTopRowInset = 60;  // controls and progress bar: 60 from the top and sides
inline constexpr eng::Vec2 kBarInFrame{185, 39};

// z-orders
inline constexpr int kZPanContent = 3;
inline constexpr int kZOilUpper = 4;  // oil layers 1 and 2, pour stream, particles
inline constexpr int kZPanFront = 5;
inline constexpr int kZTop = 6;  // the cap and the progress frame
inline constexpr int kZHeld = 15;
inline constexpr int kZRest = 5;
inline constexpr int kZGrainLanded = 3;

// ---- Entry -----------------------------------------------------------------------------------------
inline constexpr double kPanSlide = 1.0;
inline constexpr double kPanFrontDelay = 2.0;
inline constexpr double kTouchDelay = 2.0;
inline constexpr double kPopIn = 0.5;
inline constexpr double kBottlePopDelay = 1.0;
inline constexpr double kPlatePopDelay = 1.2;
inline constexpr double kFoodPopDelay = 1.5;
inline constexpr double kSaltPopDelay = 1.7;
inline constexpr double kPepperPopDelay = 1.8;

// ---- Stove and frying ------------------------------------------------------------------------------
inline constexpr double kKnobGuard = 0.1;  // a second knob touch within this time is ignored
inline constexpr double kTick = 0.1;
inline constexpr float kFriedAt = 99;
inline constexpr double kNextGrow = 1.0;
inline constexpr double kCompleteEffectDelay = 2.0;
inline constexpr double kBarShow = 0.2;

// ---- Items -----------------------------------------------------------------------------------------
inline constexpr eng::Vec2 kDropPoint{386, 370};
inline constexpr eng::Vec2 kCarryOffset{0, 40};
inline constexpr double kReturn = 0.5;
inline constexpr double kCapJump = 0.5;
inline constexpr float kCapJumpHeight = 50;
inline constexpr double kIdleStep = 10.0;  // the endless idle action that parks a used item
inline constexpr unsigned kForever = 4294967295u;

// Oil pour
inline constexpr eng::Vec2 kPourPos{496, 545};
inline constexpr float kPourAngle = -60;
inline constexpr double kPourTilt = 0.5;
inline constexpr double kPourHold = 4.5;
inline constexpr double kOilSpreadDelay = 1.0;
inline constexpr double kOilSpread = 4.0;
inline constexpr float kOilWobble = 1.05f;
inline constexpr eng::Vec2 kStreamTopPos{394, 585};
inline constexpr eng::Vec2 kStreamBottomPos{384, 362};
inline constexpr int kStreamFlashes = 20;
inline constexpr double kStreamFlash = 0.1;

// Egg (level 1)
inline constexpr eng::Vec2 kEggCrackPos{437, 620};
inline constexpr double kEggMove = 0.5;
inline constexpr double kEggCrackPause = 0.3;
inline constexpr eng::Vec2 kYolkPos{403, 478};
inline constexpr double kYolkDelay = 0.5;
inline constexpr float kYolkFrame = 0.1f;
inline constexpr double kEggInPanDelay = 0.9;
inline constexpr double kEggInPanGrow = 0.2;

// Other foods (levels 2 to 4)
inline constexpr double kFoodJump = 0.5;
inline constexpr eng::Vec2 kOutOfSight{100000, 100000};

// Salt and pepper
inline constexpr eng::Vec2 kShakePos{426, 587};
inline constexpr float kShakeAngle = -160;
inline constexpr double kShakeTilt = 0.5;
inline constexpr eng::Vec2 kShakeJolt{-5, -10};
inline constexpr double kShakeJoltDown = 0.1;
inline constexpr double kShakeJoltUp = 0.4;
inline constexpr double kShakeLayerBack = 1.49;    // after a shake
inline constexpr double kReleaseLayerBack = 0.49;  // after a let-go
inline constexpr double kLayerFade = 0.1;
inline constexpr eng::Vec2 kGrainStart{396, 511};
inline constexpr float kGrainScale = 0.4f;
inline constexpr float kGrainSpread = 60;  // each direction around oil layer 0
inline constexpr double kGrainDelay = 0.6;
inline constexpr double kGrainFall = 0.3;
inline constexpr double kGrainRest = 1.5;  // plus up to 1 s at random
inline constexpr double kGrainFade = 1.0;

}  // namespace game::fry
