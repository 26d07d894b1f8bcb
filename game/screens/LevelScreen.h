// Level selection: four hanging boards paged with arrows; an open board starts its level at the
// frying station, a locked one (levels 3 and 4 on a fresh install) asks the host for a rewarded
// video and opens for good once the reward is reported.
#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "game/shell/Hints.h"
#include "game/shell/ScreenFrame.h"

namespace game {

class LevelScreen : public ScreenFrame, public HintSource {
public:
    static constexpr int kLevels = 4;

    static eng::Scene* createScene();
    static LevelScreen* create();
    bool init() override;
    // Registers the touch listener, asks for a full-screen advertisement, registers the key listener.
    void setTouchRegister() override;
    // Refuses the touch (false) while the busy mark is set.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;
    // Every frame while an unlock is pending: opens the board once the host reports the reward.
    void checkLock();
    std::string describeClass() const override { return "LevelScreen"; }
    // The board in the middle when it is open, else the arrow towards the nearest open board.
    HintStep nextHint(int showing) const override;
    // A dimmed arrow (nothing further that way).
    std::vector<eng::Node*> lockedItemAt(eng::Vec2 point) const override;

    // The x of a board of `level` while `page` is in the middle.
    float boardX(int level, int page) const;

    float boardScale = 0.0f;
    eng::Sprite* homeButton = nullptr;  // carries the busy mark
    eng::Sprite* nextButton = nullptr;
    eng::Sprite* prevButton = nullptr;
    int32_t currentPage = 0;
    int32_t videoLevelIndex = 0;
    std::vector<eng::RefPtr<eng::Sprite>> levelBoards;  // level k at index k - 1
    std::vector<eng::RefPtr<eng::Sprite>> videoBadges;  // badge of level k, a child of its board
    // Shown only while board k is locked: a flat pale board behind it (its child at z -1), so the
    // faded board reads as solid and greyed out rather than see-through. Nothing but looks.
    std::vector<eng::RefPtr<eng::Sprite>> lockCovers;
    // A little cook on the grass under the boards, swaying; it takes no touches.
    eng::Sprite* friendOnGrass = nullptr;

private:
    void turnPage(int delta);
    void slideBoards();
    void touchBoard(int index);
};

}  // namespace game
