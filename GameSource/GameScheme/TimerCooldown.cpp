/*
 * Builds the one shared cooldown timer on its first request.
 */
#include "GameSource/GameScheme/TimerCooldown.h"

CTimerCooldown* CTimerCooldown::shread() {
  static CTimerCooldown* instance = new CTimerCooldown();
  return instance;
}
