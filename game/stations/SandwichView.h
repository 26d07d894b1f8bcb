// The sandwich station. Placeholder until its station is built: a background, the frame's listeners after
// 2 s and the back key to level selection.
#pragma once

#include "game/shell/ScreenFrame.h"

namespace game {

class SandwichView : public ScreenFrame {
public:
    static eng::Scene* createScene();
    static SandwichView* create();
    bool init() override;
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;
    std::string describeClass() const override { return "SandwichView"; }
};

}  // namespace game
