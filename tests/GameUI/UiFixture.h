// Controls on a running 480 x 320 stage with a recording script engine: touches are given in
// drawing coordinates (y up) and go through the engine's touch dispatcher; `Recorder` is a
// native handler target that writes what it receives as text.
#pragma once
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "fixtures/EngineFixture.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TouchDispatcher.h"
#include "fixtures/RecordingScriptEngine.h"

namespace uitest {

using Lines = std::vector<std::string>;

inline std::string obj(const eng::Object* o) { return zortest::RecordingScriptEngine::object(o); }

// What a script handler received: "<handler>(<args joined by ,>)".
inline Lines scriptCalls(const zortest::RecordingScriptEngine* engine) {
  Lines out;
  for (const auto& c : engine->calls) {
    std::string line = std::to_string(c.handler) + "(";
    for (size_t i = 0; i < c.args.size(); ++i) line += (i ? "," : "") + c.args[i];
    out.push_back(line + ")");
  }
  return out;
}

// A frame or sprite of the given size on a texture without pixels: enough for geometry.
inline eng::SpriteFrame* blankFrame(float w, float h) {
  return eng::SpriteFrame::createWithTexture(eng::autoreleased(new eng::Texture2D), eng::Rect(0, 0, w, h));
}
inline eng::Sprite* blankSprite(float w, float h) { return eng::Sprite::createWithSpriteFrame(blankFrame(w, h)); }

class Recorder : public eng::Object {
public:
  Lines log;
  void none() { log.push_back("none"); }
  void one(eng::Object* o) { log.push_back("one " + obj(o)); }
  void two(eng::Object* a, eng::Object* b) { log.push_back("two " + obj(a) + " " + obj(b)); }
  void xy(float x, float y) { log.push_back("xy " + std::to_string(int(x)) + " " + std::to_string(int(y))); }
  void id(int v) { log.push_back("id " + std::to_string(v)); }
};

class UiTest : public enginetest::EngineTest {
protected:
  zortest::RecordingScriptEngine* script = nullptr;
  eng::Scene* scene = nullptr;

  // The script engine the controls meet; made before any control.
  virtual void installEngine() { script = zortest::RecordingScriptEngine::install(); }
  void SetUp() override {
    EngineTest::SetUp();
    installEngine();
    scene = eng::Scene::create();
    director()->runWithScene(scene);
    step();
  }
  static eng::TouchDispatcher* dispatcher() { return director()->getTouchDispatcher(); }
  static void down(float x, float y, int id = 1) { dispatcher()->touchDown(id, x, 320 - y); }
  static void move(float x, float y, int id = 1) { dispatcher()->touchMove(id, x, 320 - y); }
  static void up(float x, float y, int id = 1) { dispatcher()->touchUp(id, x, 320 - y); }
  static void cancel(float x, float y, int id = 1) { dispatcher()->touchCancel(id, x, 320 - y); }
  static void tap(float x, float y, int id = 1) {
    down(x, y, id);
    up(x, y, id);
  }
  Lines calls() const { return scriptCalls(script); }
};

}  // namespace uitest
