// Actions with a duration: composition (sequence, spawn, repeat, repeat forever, delay) and
// the basic tweens (move, scale, fade). Composite actions keep one reference to each part.
// A tween sets its target from where the target is when the action starts.
#pragma once
#include <initializer_list>
#include <vector>
#include "engine/Action.h"
#include "engine/Geometry.h"

namespace eng {

// The parts one after the other; the duration is their sum.
class Sequence : public ActionInterval {
public:
  static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);  // null if empty or a part is null
  static Sequence* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) { return create({a, b}); }
  ~Sequence() override;
  bool init(const std::vector<FiniteTimeAction*>& actions);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  Sequence* copyAction() const override;
  FiniteTimeAction* reverse() const override;

private:
  std::vector<FiniteTimeAction*> m_actions;
  std::vector<float> m_ends;  // end time of each part
  size_t m_current = 0;
  bool m_currentStarted = false;
};

// The parts together; the duration is the longest one's.
class Spawn : public ActionInterval {
public:
  static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
  ~Spawn() override;
  bool init(const std::vector<FiniteTimeAction*>& actions);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  Spawn* copyAction() const override;

private:
  std::vector<FiniteTimeAction*> m_actions;
  std::vector<bool> m_finished;
};

// The inner action `times` times in a row.
class Repeat : public ActionInterval {
public:
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  ~Repeat() override;
  bool init(FiniteTimeAction* action, unsigned times);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  Repeat* copyAction() const override;

private:
  FiniteTimeAction* m_inner = nullptr;
  unsigned m_times = 0;
  unsigned m_done = 0;
  bool m_innerRunning = false;
};

// The inner interval action again and again until stopped; never done by itself.
class RepeatForever : public Action {
public:
  static RepeatForever* create(ActionInterval* action);
  ~RepeatForever() override;
  bool init(ActionInterval* action);
  bool isDone() const override { return false; }
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  RepeatForever* copyAction() const override;

private:
  ActionInterval* m_inner = nullptr;
};

class DelayTime : public ActionInterval {
public:
  static DelayTime* create(float duration);
  bool init(float duration) { return initWithDuration(duration); }
  DelayTime* copyAction() const override { return create(m_duration); }
  FiniteTimeAction* reverse() const override { return create(m_duration); }
};

class MoveBy : public ActionInterval {
public:
  static MoveBy* create(float duration, const Point& delta);
  bool init(float duration, const Point& delta);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  MoveBy* copyAction() const override { return create(m_duration, m_delta); }
  FiniteTimeAction* reverse() const override { return create(m_duration, Point() - m_delta); }

protected:
  Point m_delta;
  Point m_start;
  Point m_previous;
};

class MoveTo : public MoveBy {
public:
  static MoveTo* create(float duration, const Point& position);
  bool init(float duration, const Point& position);
  void startWithTarget(Node* target) override;
  MoveTo* copyAction() const override { return create(m_duration, m_end); }
  FiniteTimeAction* reverse() const override { return nullptr; }

private:
  Point m_end;
};

class ScaleTo : public ActionInterval {
public:
  static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
  static ScaleTo* create(float duration, float scaleX, float scaleY);
  bool init(float duration, float scaleX, float scaleY);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ScaleTo* copyAction() const override { return create(m_duration, m_endX, m_endY); }

protected:
  float m_startX = 1, m_startY = 1, m_endX = 1, m_endY = 1;
  float m_deltaX = 0, m_deltaY = 0;
};

// Multiplies the scale the target has when it starts.
class ScaleBy : public ScaleTo {
public:
  static ScaleBy* create(float duration, float scale) { return create(duration, scale, scale); }
  static ScaleBy* create(float duration, float scaleX, float scaleY);
  void startWithTarget(Node* target) override;
  ScaleBy* copyAction() const override { return create(m_duration, m_endX, m_endY); }
  FiniteTimeAction* reverse() const override;
};

// Opacity tweens act on targets that take a colour (the colour-and-opacity protocol); on
// other nodes they only pass the time.
class FadeTo : public ActionInterval {
public:
  static FadeTo* create(float duration, uint8_t opacity);
  bool init(float duration, uint8_t opacity);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  FadeTo* copyAction() const override { return create(m_duration, m_to); }

protected:
  uint8_t m_from = 0;
  uint8_t m_to = 0;
};

// From fully transparent to opaque, whatever the opacity before.
class FadeIn : public ActionInterval {
public:
  static FadeIn* create(float duration);
  bool init(float duration) { return initWithDuration(duration); }
  void update(float t) override;
  FadeIn* copyAction() const override { return create(m_duration); }
  FiniteTimeAction* reverse() const override;
};

// From opaque to fully transparent, whatever the opacity before.
class FadeOut : public ActionInterval {
public:
  static FadeOut* create(float duration);
  bool init(float duration) { return initWithDuration(duration); }
  void update(float t) override;
  FadeOut* copyAction() const override { return create(m_duration); }
  FiniteTimeAction* reverse() const override { return FadeIn::create(m_duration); }
};

}  // namespace eng
