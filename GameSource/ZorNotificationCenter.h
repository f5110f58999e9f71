// Local notifications: the scripts schedule and cancel them through this facade, which forwards
// each call unchanged to the platform's implementation (created on first use, never freed).
#pragma once

class ZorNotificationImpl {
public:
  // The platform's implementation (the host's notification calls).
  static ZorNotificationImpl* create();
  virtual void addNotify(int id, const char* first, const char* second, int value) = 0;
  virtual void clearAll() = 0;
  virtual void cancelNotify(int id) = 0;

protected:
  ~ZorNotificationImpl() {}
};

class ZorNotificationCenter {
public:
  static void addNotify(int id, const char* first, const char* second, int value);
  static void clearAll();
  static void cancelNotify(int id);

private:
  static ZorNotificationImpl* impl();
};
