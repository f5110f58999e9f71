// Local notifications through the host: each call goes to the bridge's notification entries.
#pragma once
#include "GameSource/ZorNotificationCenter.h"

class ZorNotificationImplAndroid : public ZorNotificationImpl {
public:
  void addNotify(int id, const char* first, const char* second, int value) override;
  void clearAll() override;
  void cancelNotify(int id) override;
};
