// Steps 10,000 nodes, each running a sequence of tweens, and reports the time per running action
// step (the manager's loop, the sequence and the tween it is in).
#include <benchmark/benchmark.h>

#include "engine/actions/ActionManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

using namespace eng;

namespace {

constexpr int kNodes = 10000;

void BM_StepSequencesOfTweens(benchmark::State& state) {
    SceneManager::resetInstance();
    SceneManager& sm = SceneManager::instance();
    sm.setDesignResolution(Size(768, 1024), FitPolicy::ExactFit);
    Scene* scene = Scene::create();
    sm.runWithScene(scene);
    sm.stepFrame(nullptr);
    for (int i = 0; i < kNodes; ++i) {
        Node* n = Node::create();
        n->setPosition(static_cast<float>(i % 768), static_cast<float>(i / 768));
        scene->addChild(n);
        // Long enough never to finish while measured (the first tween alone lasts 10,000 frames at
        // least): every step is a running tween inside its sequence.
        const double d = 200.0 + i % 7;
        n->runAction(Sequence::create(MoveBy::create(d, Vec2(10, 0)), ScaleTo::create(d, 1.5f), FadeTo::create(d, 100),
                                      RotateBy::create(d, 90), MoveTo::create(d, Vec2(0, 0))));
    }
    sm.stepFrame(nullptr);
    ActionManager& am = sm.actionManager();
    uint64_t frame = sm.gameClock();
    for (auto _ : state) {
        ++frame;
        am.setClock(frame);
        am.step(frame);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(am.totalActionCount()));
    state.counters["ns_per_action_step"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(am.totalActionCount()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    SceneManager::resetInstance();
}
BENCHMARK(BM_StepSequencesOfTweens)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
