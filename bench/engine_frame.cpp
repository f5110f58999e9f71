// One frame of the main loop (scheduler tick, visit, release-pool drain) over a scene of
// 10,000 plain nodes (100 groups of 100, each placed, scaled and rotated) with 1,000 timers
// that turn their node every tick, so that those transforms are recomputed each frame.
#include <benchmark/benchmark.h>
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Node.h"
#include "engine/ReleasePool.h"
#include "engine/Scene.h"

namespace {

struct Spinner : eng::Node {
  void turn(float dt) { setRotation(getRotation() + 90 * dt); }
};

void BM_EngineFrame(benchmark::State& state) {
  const int groups = 100, perGroup = 100, timers = static_cast<int>(state.range(0));
  eng::GLView* view = eng::GLView::shared();
  view->setFrameSize(960, 640);
  view->setDesignResolutionSize(960, 640, eng::ResolutionPolicy::ExactFit);
  eng::Director* director = eng::Director::shared();
  director->setOpenGLView(view);
  eng::Scene* scene = eng::Scene::create();
  director->runWithScene(scene);
  int made = 0;
  for (int g = 0; g < groups; ++g) {
    eng::Node* group = eng::Node::create();
    group->setPosition(static_cast<float>(g % 10) * 96, static_cast<float>(g / 10) * 64);
    group->setContentSize(eng::Size(96, 64));
    scene->addChild(group, g % 3);
    for (int i = 0; i < perGroup; ++i, ++made) {
      Spinner* n = eng::autoreleased(new Spinner);
      n->setContentSize(eng::Size(8, 8));
      n->setAnchorPoint(eng::Point(0.5f, 0.5f));
      n->setPosition(static_cast<float>(i % 10) * 9, static_cast<float>(i / 10) * 6);
      n->setScale(0.5f + 0.01f * static_cast<float>(i));
      n->setRotation(static_cast<float>(i));
      group->addChild(n, i % 5);
      if (made < timers) n->schedule(eng::method(&Spinner::turn), made % 2 ? 0 : 1.0f / 120);
    }
  }
  director->stepFrame(1.0f / 60);  // the scene enters
  for (auto _ : state) director->stepFrame(1.0f / 60);
  state.counters["nodes"] = groups * perGroup;
  state.counters["timers"] = timers;
  director->purge();
  eng::ReleasePool::current().drain();
}

BENCHMARK(BM_EngineFrame)->Arg(1000)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
