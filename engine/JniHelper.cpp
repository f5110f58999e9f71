/*
 * Finds the JNI environment of the calling thread and builds method lookup on it. setJavaVM has to
 * come first, as getEnv answers null without a VM. A thread the VM does not know is attached and
 * marked under a pthread key, whose destructor detaches it at the end. The text conversions take
 * the caller's environment instead and go through UTF-16 units.
 */
#include "engine/JniHelper.h"
#include <pthread.h>
#include <utf8.h>
#include <atomic>
#include <iterator>
#include <vector>
#include "engine/Log.h"

namespace eng {

namespace {

std::atomic<JavaVM*> s_vm{nullptr};
pthread_key_t s_detachKey;
pthread_once_t s_keyOnce = PTHREAD_ONCE_INIT;

// A thread we attached is detached when it ends; the VM refuses to exit while one stays attached.
void detachThread(void*) {
  // Key destructors run only for threads holding a non-null value, so threads that were already
  // attached when getEnv was called are left alone.
  if (JavaVM* vm = s_vm.load()) vm->DetachCurrentThread();
}

void makeKey() { pthread_key_create(&s_detachKey, detachThread); }

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) {
  // The key is made before the VM is published, so a thread that sees the VM in getEnv can rely on
  // the key.
  pthread_once(&s_keyOnce, makeKey);
  s_vm.store(vm);
}

JavaVM* JniHelper::getJavaVM() { return s_vm.load(); }

JNIEnv* JniHelper::getEnv() {
  JavaVM* vm = s_vm.load();
  if (!vm) return nullptr;
  JNIEnv* env = nullptr;
  jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
  if (state == JNI_OK) return env;
  if (state != JNI_EDETACHED) {
    eng::logError("JNI: GetEnv failed (%d)", static_cast<int>(state));
    return nullptr;
  }
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
    eng::logError("JNI: the thread could not be attached");
    return nullptr;
  }
  // The value only has to be non-null for the destructor to run; detachThread ignores it.
  pthread_setspecific(s_detachKey, env);
  return env;
}

bool JniHelper::clearException(JNIEnv* env) {
  if (!env || !env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
  // Reset first, so a failed lookup leaves null members rather than those of an earlier one.
  info = JniMethodInfo();
  JNIEnv* env = getEnv();
  if (!env) return false;
  jclass cls = env->FindClass(className);
  if (clearException(env) || !cls) {
    if (cls) env->DeleteLocalRef(cls);
    eng::logError("JNI: class %s not found", className);
    return false;
  }
  jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
  if (clearException(env) || !method) {
    env->DeleteLocalRef(cls);
    eng::logError("JNI: static method %s%s of %s not found", methodName, signature, className);
    return false;
  }
  info.env = env;
  info.classID = cls;
  info.methodID = method;
  return true;
}

std::string JniHelper::jstring2string(JNIEnv* env, jstring text) {
  if (!env || !text) return "";
  const jsize length = env->GetStringLength(text);
  const jchar* chars = env->GetStringChars(text, nullptr);
  if (!chars) {
    clearException(env);
    return "";
  }
  // The units are copied and the VM's buffer released before converting, so an exception from the
  // conversion cannot skip the release.
  std::vector<char16_t> units(chars, chars + length);
  env->ReleaseStringChars(text, chars);
  std::string out;
  try {
    utf8::utf16to8(units.begin(), units.end(), std::back_inserter(out));
  } catch (const utf8::exception&) {
    // A lone surrogate from the host: keep what came before it.
    eng::logError("JNI: a host text is not valid UTF-16");
  }
  return out;
}

jstring JniHelper::newString(JNIEnv* env, const char* utf8) {
  if (!env) return nullptr;
  std::string valid;
  const std::string in = utf8 ? utf8 : "";
  utf8::replace_invalid(in.begin(), in.end(), std::back_inserter(valid));
  std::u16string units;
  utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(units));
  // The length counts UTF-16 units, not characters: one outside the basic plane counts as two.
  jstring out = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
  // A null result comes with a pending Java exception, which must not reach the caller's next JNI
  // call.
  if (!out) clearException(env);
  return out;
}

}  // namespace eng
