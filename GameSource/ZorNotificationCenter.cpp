/*
 * A function-local static holds the one implementation, so whichever call comes first creates it
 * and the later calls share it.
 */
#include "GameSource/ZorNotificationCenter.h"

ZorNotificationImpl* ZorNotificationCenter::impl() {
  static ZorNotificationImpl* instance = ZorNotificationImpl::create();
  return instance;
}

void ZorNotificationCenter::addNotify(int id, const char* first, const char* second, int value) {
  impl()->addNotify(id, first, second, value);
}

void ZorNotificationCenter::clearAll() { impl()->clearAll(); }

void ZorNotificationCenter::cancelNotify(int id) { impl()->cancelNotify(id); }
