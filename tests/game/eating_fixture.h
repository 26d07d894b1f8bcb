// Fixture of the eating-table tests: the table built for a level, flavour and fill, and the child's
// moves at it (plate designs, the done control, bites, holding the glass).
#pragma once

#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/RenderCanvas.h"
#include "engine/scene/ScrollView.h"
#include "game/stations/EatingView.h"
#include "tests/game/serving_fixture.h"

namespace serving_test {

class Table : public Station<game::EatingView> {
protected:
    int flavour = 1;
    float fill = 100.0f;
    void prepare() override {
        game::whichLiquid = flavour;
        game::LiquidPercentage = fill;
    }

    eng::Sprite* thumb(int design) const { return view->plateThumbs[static_cast<size_t>(design - 1)].get(); }
    float percent() const { return view->liquidBar->getPercentage(); }
    // The done control used, and waited for until the panel has gone and the meal is served.
    void done() {
        tapOn(view->doneButton);
        seconds(1.5);
        ASSERT_TRUE(view->eatingEnabled);
    }
    void untilEating() {
        untilTouchable();
        done();
    }
    // A point of the meal well inside the plate (layer coordinates).
    eng::Vec2 onMeal() const { return view->meal->getPosition(); }
    // The crumb bursts on the table now.
    std::vector<eng::ParticleSystem*> crumbs() const {
        std::vector<eng::ParticleSystem*> out;
        for (eng::Node* n : view->getChildren())
            if (auto* p = dynamic_cast<eng::ParticleSystem*>(n); p && p->getLocalZOrder() == 10) out.push_back(p);
        return out;
    }
    void holdGlass(int finger = kFinger) {
        runner->down(finger, pointOn(view->glassFront));
        frames(1);
    }
    void liftGlass(int finger = kFinger) {
        runner->up(finger, pointOn(view->glassFront));
        frames(1);
    }
    bool drinkLoopPlaying() {
        for (eng::SoundHandle h : audio().playingHandles())
            for (const eng::AudioCall& c : audio().calls())
                if (c.op == "playEffect" && c.handle == h && c.file == "drink fill sound.mp3") return true;
        return false;
    }
    int drinkLoopsPlaying() {
        int n = 0;
        for (eng::SoundHandle h : audio().playingHandles())
            for (const eng::AudioCall& c : audio().calls())
                n += c.op == "playEffect" && c.handle == h && c.file == "drink fill sound.mp3" ? 1 : 0;
        return n;
    }
    // Holds the glass until it is empty.
    void drinkUp() {
        holdGlass();
        for (int i = 0; i < 400 && percent() > 0; ++i) frames(1);
        ASSERT_EQ(percent(), 0.0f);
        liftGlass();
    }
};

}  // namespace serving_test
