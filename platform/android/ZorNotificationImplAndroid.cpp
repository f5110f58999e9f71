/*
 * Passes each notification call on to the host bridge with its arguments unchanged, keeping no
 * state here.
 */
#include "platform/android/ZorNotificationImplAndroid.h"
#include "androidhost/HostCalls.h"

// The caller receives a bare heap object.
ZorNotificationImpl* ZorNotificationImpl::create() { return new ZorNotificationImplAndroid(); }

void ZorNotificationImplAndroid::addNotify(int id, const char* first, const char* second, int value) {
  addZorNotify(id, first, second, value);
}

void ZorNotificationImplAndroid::clearAll() { clearAllZorNotify(); }

void ZorNotificationImplAndroid::cancelNotify(int id) { cancelZorNotify(id); }
