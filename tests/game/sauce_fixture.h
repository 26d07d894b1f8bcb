// Test fixture for the sandwich and hot-dog stations: the serving stations' runner fixture plus the
// steps of play (placing the food, holding a bottle, rubbing inside or outside a sauce) and canvas
// read-back for the pixel tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/scene/RenderCanvas.h"
#include "game/stations/HotDogView.h"
#include "game/stations/SandwichView.h"
#include "tests/game/serving_fixture.h"

namespace sauce_test {

using eng::Vec2;
using serving_test::image;

inline Vec2 mid(const eng::Node* n) {
    const eng::Rect b = n->getBoundingBox();
    return Vec2(b.midX(), b.midY());
}

inline bool near(Vec2 a, Vec2 b, float tol = 0.01f) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// GL runs use a window of the design size, so a window pixel is a design point.
inline eng::TestRunner::Options glOptions() {
    eng::TestRunner::Options o;
    o.gl = true;
    o.windowWidth = 768;
    o.windowHeight = 1024;
    return o;
}

template <class T>
class Assembly : public serving_test::Station<T> {
protected:
    using Base = serving_test::Station<T>;
    using Base::downAt;
    using Base::frames;
    using Base::moveTo;
    using Base::seconds;
    using Base::upAt;
    using Base::view;

    // ---- Steps of play --------------------------------------------------------------------------
    void startPlayable(eng::TestRunner::Options options = {}) {
        this->start(std::is_same_v<T, game::SandwichView> ? 3 : 4, options);
        this->untilTouchable();
        seconds(0.1);
    }
    // The food taken by the middle and carried to the drop point; on return it snaps in (0.5 s).
    void dropFood() {
        downAt(mid(view->food));
        moveTo(mid(view->food) + Vec2(-5, -5));
        moveTo(game::AssemblyStation::kDropPoint);
        ASSERT_EQ(view->food->getOpacity(), 254) << "not placed";
        upAt(game::AssemblyStation::kDropPoint);
    }
    // Placed, and the ketchup bottle at rest (the food's snap 0.5 s, the bottle's slide 1 s).
    void untilKetchup(eng::TestRunner::Options options = {}) {
        startPlayable(options);
        dropFood();
        seconds(1.1);
        ASSERT_EQ(view->rubCount, -1);
    }
    // The bread under the food (the sparkles' place, the first piece of every snapshot).
    eng::Sprite* bottomBread() const {
        if constexpr (std::is_same_v<T, game::SandwichView>)
            return view->bread;
        else
            return view->lowerBun;
    }
    // A finger on the bottle, which it then holds.
    void hold(eng::Sprite* bottle) {
        downAt(mid(bottle));
        ASSERT_EQ(bottle->getTag(), 10) << "bottle not taken";
    }
    // `moves` move events alternating between two points 6 units apart around `at`.
    void rubAround(Vec2 at, int moves) {
        for (int i = 0; i < moves; ++i) moveTo(at + Vec2(i % 2 == 0 ? -3.0f : 3.0f, 0));
    }
    // A point in the middle of the sauce's box (the finger's count area).
    static Vec2 inside(const eng::Sprite* sauce) { return mid(sauce); }
    // A point well outside the sauce's box.
    static Vec2 outside(const eng::Sprite* sauce) {
        const eng::Rect b = sauce->getBoundingBox();
        return Vec2(b.maxX() + 60, b.maxY() + 60);
    }
    // The ketchup rubbed to completion, then back at rest and the mustard bottle in (0.5 s + 1 s).
    void finishKetchup() {
        hold(view->redBottle);
        rubAround(inside(view->redSauce), 101);
        upAt(inside(view->redSauce));
        seconds(1.6);
    }
    void finishMustard() {
        hold(view->yellowBottle);
        rubAround(inside(view->yellowSauce), 101);
        upAt(inside(view->yellowSauce));
    }

    // Both sauces done and, on the sandwich station, the panel in and done touched: on return the
    // next control is growing in.
    void untilNext() {
        untilKetchup();
        finishKetchup();
        finishMustard();
        if constexpr (std::is_same_v<T, game::SandwichView>) {
            seconds(1.6);
            this->tapOn(view->doneButton);
        }
        seconds(0.6);
    }
    // The controls' scene codes: the code the station handed to the loading screen.
    int codeAfter(eng::Sprite* control) {
        this->tapOn(control);
        return this->codeLeftTo();
    }

    // ---- Canvas ---------------------------------------------------------------------------------
    bool rendering() const { return this->runner->rendering(); }
    // The canvas's alpha at a layer point (the canvas covers the layer exactly, bottom row first).
    int alphaAt(Vec2 p) const {
        const std::vector<uint8_t> px = view->canvas->readPixels();
        const int w = view->canvas->pixelWidth();
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        return px[(static_cast<size_t>(y) * w + x) * 4 + 3];
    }
    long alphaSum() const {
        long sum = 0;
        const std::vector<uint8_t> px = view->canvas->readPixels();
        for (size_t i = 3; i < px.size(); i += 4) sum += px[i];
        return sum;
    }
};

}  // namespace sauce_test
