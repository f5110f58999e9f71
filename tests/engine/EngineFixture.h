// A director on a 480 x 320 view (one point per pixel) with an empty stage; every test
// leaves the stage empty and the release pool drained.
#pragma once
#include <gtest/gtest.h>
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/ReleasePool.h"
#include "engine/ScriptEngineInterface.h"

namespace enginetest {

class EngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    eng::GLView* view = eng::GLView::shared();
    view->setFrameSize(480, 320);
    view->setDesignResolutionSize(480, 320, eng::ResolutionPolicy::ExactFit);
    director()->setOpenGLView(view);
    director()->purge();
    eng::ReleasePool::current().drain();
  }
  void TearDown() override {
    director()->purge();
    eng::ScriptEngineManager::shared()->removeScriptEngine();
    eng::ReleasePool::current().drain();
  }
  static eng::Director* director() { return eng::Director::shared(); }
  // n frames of dt seconds.
  static void step(int n = 1, float dt = 0.25f) {
    for (int i = 0; i < n; ++i) director()->stepFrame(dt);
  }
};

}  // namespace enginetest
