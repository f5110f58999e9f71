// A bar or radial sweep: the engine's progress timer over a bar sprite, with an optional
// background drawn behind the bar or, as a frame, in front of it. Loading, experience and
// health bars of the screens and scripts.
#pragma once
#include "GameUI/ChildLink.h"
#include "engine/Node.h"
#include "engine/ProgressTimer.h"

namespace eng {
class Sprite;
}

class CProgressBar : public eng::Node {
public:
  // Sprites of the two named frames at their trimmed size (an empty or unknown name gives none).
  static CProgressBar* create(const char* barFrame, const char* backgroundFrame, bool backgroundBelow);
  static CProgressBar* create(eng::Sprite* bar, eng::Sprite* background, bool backgroundBelow);
  bool Init(eng::Sprite* bar, eng::Sprite* background, bool backgroundBelow);
  bool init(eng::Sprite* bar, eng::Sprite* background, bool backgroundBelow) {
    return Init(bar, background, backgroundBelow);
  }

  void setType(int type);
  void setPercentage(float percentage);
  void setReverseProgress(bool reverse);
  void setMidpoint(const eng::Point& midpoint);
  eng::Point getMidpoint() const;
  void setBarChangeRate(const eng::Point& rate);
  eng::Point getBarChangeRate() const;
  eng::ProgressTimer* getTimer() const { return m_timer; }

private:
  zorui::ChildLink<eng::ProgressTimer> m_timer{this};
  bool m_initialised = false;
};
