/*
 * Shows a looping figure, a dancing title and falling items for a random few seconds, then
 * replaces itself with the scene for its code. createScene() is the entry that matters: init()
 * builds the picture and starts the items, but the countdown to the switch begins only in
 * initAction(), once the code is set.
 */
#include "game/screens/LoadingScreen.h"

#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/Feedback.h"
#include "game/shell/SceneCodes.h"

namespace game {

namespace {

constexpr float kItemInterval = 0.5f;
constexpr int kItemKinds = 14;
// The largest 32-bit count. At 4 s a round the title dance would need over 500 years to use it up.
constexpr unsigned kWithoutEnd = 4294967295u;
const char* const kFrames[] = {"Loading_1.png", "Loading_2.png", "Loading_3.png"};

}  // namespace

eng::Scene* LoadingScreen::createScene(SceneCode code) {
    eng::Scene* scene = eng::Scene::create();
    LoadingScreen* screen = create();
    if (screen) {
        screen->sceneCode = code;
        // Must follow the assignment above, because initAction() copies the code into its
        // callback.
        screen->initAction();
        scene->addChild(screen, 0);
    }
    return scene;
}

LoadingScreen* LoadingScreen::create() { return createScreen<LoadingScreen>(); }

eng::FiniteTimeAction* LoadingScreen::titleDance() {
    return eng::Repeat::create(eng::Sequence::create(eng::RotateTo::create(0.5, 0.0f), eng::ScaleTo::create(1.0, 0.9f),
                                                     eng::ScaleTo::create(1.0, 1.0f), eng::RotateTo::create(0.5, -3.0f),
                                                     eng::RotateTo::create(1.0, 3.0f)),
                               kWithoutEnd);
}

bool LoadingScreen::init() {
    if (!initHead()) return false;
    eng::Size win = winSize();
    background = createSprite(this, "LoadingBG.png", centre(), 0, 1.0f, 1.0f);
    loadingFigure = createSprite(this, "Loading_1.png", eng::Vec2(win.width / 2, 250), 2, 1.0f, 1.0f);
    title = createSprite(this, "MS_Title.png", eng::Vec2(384, 787), 2, 1.0f, 1.0f);
    title->setScale(0.0f);
    title->runAction(titleDance());
    schedule([this](float) { generateItem(); }, kItemInterval, "generateItem");
    logCounter = 0;
    // No listeners: touches and the back key do nothing while loading.
    return true;
}

void LoadingScreen::initAction() {
    uint32_t r = eng::gameRandom().next();
    uint32_t r2 = eng::gameRandom().next();
    // Maps the random number onto 0.5 to 1.0: 0 gives 0.5 s and the largest value 1.0 s.
    float delay = static_cast<float>(0.5 + 0.5 * static_cast<double>(static_cast<float>(r)) / 4294967295.0);
    // Bit 1 is forced on and bit 0 is random, which leaves 2 or 3. With three frames the screen
    // lasts from 3 s (2 rounds at 0.5 s) to 9 s (3 rounds at 1.0 s).
    unsigned count = (r2 & 1u) | 2u;

    std::vector<std::string> frames(std::begin(kFrames), std::end(kFrames));
    eng::Animation* animation = eng::Animation::create(frames, delay);
    SceneCode code = sceneCode;
    loadingFigure->runAction(eng::Sequence::create(eng::Repeat::create(eng::Animate::create(animation), count),
                                                   eng::CallFunc::create([code] {
                                                       if (eng::Scene* next = sceneFor(code))
                                                           eng::SceneManager::instance().replaceScene(next);
                                                   })));
}

void LoadingScreen::generateItem() {
    uint32_t r1 = eng::gameRandom().next();
    uint32_t r2 = eng::gameRandom().next();
    uint32_t r3 = eng::gameRandom().next();
    uint32_t r4 = eng::gameRandom().next();
    eng::Size win = winSize();

    char image[32];
    // The remainder is 0 to 13, so the images run from 1 to 14; a draw of 27 gives 14.
    std::snprintf(image, sizeof image, "LoadingItem_%u.png", r1 % kItemKinds + 1);
    float x = static_cast<float>(r2) * win.width / 4294967296.0f;
    float y = win.height + 100 + layoutOffsetY;
    // Gives 1 or 2. The figure and title are at 2, so an item at 1 falls behind them.
    uint32_t z = (r3 & 1u) + 1u;
    eng::Sprite* item = createSprite(this, image, eng::Vec2(x, y), z, 1.0f, 1.0f);
    double seconds = static_cast<double>(r4) * 3.0 / 4294967296.0 + 3.0;
    // A jump of height 0 is a straight fall. With a height of 1280 and no layout offset the item
    // goes from 1380 to -100, out of sight at both ends, and is then removed so that items do not
    // pile up.
    item->runAction(
        eng::Sequence::create(eng::JumpBy::create(seconds, eng::Vec2(0, -(win.height + 200) - layoutOffsetY), 0.0f, 1),
                              eng::RemoveSelf::create()));
}

eng::Scene* LoadingScreen::sceneFor(SceneCode code) {
    const SceneRoute* route = routeOf(code);
    return route ? route->create() : nullptr;
}

}  // namespace game
