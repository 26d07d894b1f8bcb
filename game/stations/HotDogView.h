// The hot-dog station of level 4: drag the sausage into the bun, paint ketchup and then mustard
// (the shared sauce painting); the upper half of the bun stays in front of the sauces. Once the
// mustard bottle is back, the station is done and the next control leads on to the toaster.
#pragma once

#include "game/stations/AssemblyStation.h"

namespace game {

class HotDogView : public AssemblyStation {
public:
    HotDogView();

    static eng::Scene* createScene();
    static HotDogView* create();
    bool init() override;
    std::string describeClass() const override { return "HotDogView"; }

    // ---- Fields -----------------------------------------------------------------------------------
    eng::Sprite* lowerBun = nullptr;
    eng::Sprite* upperBun = nullptr;  // z 4, in front of the canvas, the sauces and the sausage
    eng::Sprite* sausage = nullptr;   // the same sprite as `food`

protected:
    eng::Sprite* addBread() override;
    void afterMustard() override;
};

}  // namespace game
