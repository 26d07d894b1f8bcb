// The title screen: play (to level selection), the sound switch, the grown-ups' more-apps link, a
// title flourish once per visit, and the back key alternating between a full-screen advertisement
// and the exit popup.
#pragma once

#include <string>

#include "game/shell/Hints.h"
#include "game/shell/ScreenFrame.h"

namespace game {

class MainScreen : public ScreenFrame, public HintSource {
public:
    static eng::Scene* createScene();
    static MainScreen* create();
    bool init() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;
    std::string describeClass() const override { return "MainScreen"; }
    // The play control, while the menu is not leaving.
    HintStep nextHint(int showing) const override;

    // The address of the maker's page that the more-apps control opens: set by --more-apps-url or
    // $PAN_AND_PLATE_MORE_APPS_URL, else the build's PP_MORE_APPS_URL; "" when none was given, and
    // then the control opens nothing (a children's game never links to an address nobody owns).
    static std::string moreAppsUrl();
    static void setMoreAppsUrl(const std::string& url);  // "" : back to the default

    eng::Sprite* moreAppsButton = nullptr;
    eng::Sprite* soundButton = nullptr;
    eng::Sprite* playBackground = nullptr;
    eng::Sprite* playButton = nullptr;  // carries the busy mark
    eng::Sprite* title = nullptr;
    int32_t backToggle = 0;  // 0: the next back key asks for an advertisement, 1: shows the popup

private:
    void touchPlay();
    void touchMoreApps();
    void touchSound();
    void touchTitle();
};

}  // namespace game
