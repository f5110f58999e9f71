// The engine's Java bridge: keeps the VM the host handed over, gives each thread its JNI
// environment (attaching it when needed, detaching it when the thread ends), looks up static
// methods and converts texts. Texts cross as UTF-16, so characters outside the basic plane
// survive (the VM's own "modified UTF-8" would split them). Every failed lookup clears the
// Java exception it left pending: JNI is undefined while one is.
#pragma once
#include <jni.h>
#include <string>

namespace eng {

struct JniMethodInfo {
  JNIEnv* env = nullptr;
  jclass classID = nullptr;  // a local reference the caller deletes
  jmethodID methodID = nullptr;
};

class JniHelper {
public:
  static void setJavaVM(JavaVM* vm);
  static JavaVM* getJavaVM();
  // Null when no VM was handed over or the thread cannot be attached.
  static JNIEnv* getEnv();

  static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                  const char* signature);
  // Clears a pending exception; true when there was one.
  static bool clearException(JNIEnv* env);

  // A null string is "".
  static std::string jstring2string(JNIEnv* env, jstring text);
  // A new local reference; null text gives "". Invalid UTF-8 is replaced, not passed on.
  static jstring newString(JNIEnv* env, const char* utf8);
};

}  // namespace eng
