// The cooldown timer's frame step. It keeps nothing yet; the game manager steps it at the end of
// every frame so that cooldowns have their place in the frame order.
#pragma once

class CTimerCooldown {
public:
  // Created on first use, never freed.
  static CTimerCooldown* shread();
  void updateTimer() {}
};
