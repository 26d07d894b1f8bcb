// The sandwich station of level 3: drag the patty onto the bread, paint ketchup and then mustard
// (the shared sauce painting), tap topping thumbnails on a scrolling panel to throw toppings onto
// the sandwich, then done: the panel leaves, the top slice falls on and the next control leads on
// to the toaster.
#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "game/stations/AssemblyStation.h"

namespace eng {
class ScrollView;
}

namespace game {

class SandwichView : public AssemblyStation {
public:
    static constexpr int kDecorations = 6;
    static constexpr float kTapTolerance = 10;  // a touch that ends this close to its start is a tap

    SandwichView();

    static eng::Scene* createScene();
    static SandwichView* create();
    bool init() override;
    std::string describeClass() const override { return "SandwichView"; }

    // The panel's scroll view (its second child) and the layer that holds the thumbnails.
    eng::ScrollView* decorScroll() const;
    eng::Node* decorLayer() const;
    // Throws a copy of thumbnail `index` from touchPoint to one of its spots, turned a little.
    void placeDecoration(int index);

    // ---- Fields -----------------------------------------------------------------------------------
    eng::Sprite* bread = nullptr;  // the bottom slice; its image is also the top slice's
    eng::Sprite* patty = nullptr;  // the same sprite as `food`
    eng::Sprite* decorPanel = nullptr;
    eng::Sprite* doneButton = nullptr;
    std::vector<eng::RefPtr<eng::Sprite>> decorations;  // thumbnails, index 0 to 5
    int32_t selectedDecoration = -1;
    eng::Sprite* topSlice = nullptr;  // made when the sandwich is done

protected:
    eng::Sprite* addBread() override;
    void addExtras() override;
    void afterMustard() override;
    void touchBeganMore() override;
    void touchEndedMore() override;
    // With the panel down: a topping until one is on, then done.
    HintStep nextHintMore() const override;

private:
    void finish();
};

}  // namespace game
