/*
 * Forwards the game's requests to static methods of one Java class. Constant tables pair each Java
 * method name with its signature, and an enumeration value selects the row. The forwarding methods
 * follow one path: put a StaticCall on the stack, stop if the lookup failed, build the Java
 * arguments through it, check them, call, and let its destructor release the references. No class,
 * method id or string reference is kept from one request to the next.
 */
#include "androidhost/JniHost.h"
#include <vector>
#include "engine/JniHelper.h"

namespace androidhost {

namespace {

struct Method {
  const char* name;
  const char* signature;
};

// Indexed by the enumerations of HostCalls.h.
const Method kVoid[] = {
    {"willExitapp", "()V"},          {"initializeThirdSDK", "()V"}, {"startUpThirdSDK", "()V"},
    {"switchAccountThirdSDK", "()V"}, {"loginThirdSDK", "()V"},      {"logoutThirdSDK", "()V"},
    {"onPauseThirdSDK", "()V"},
};
// The enumeration value is cast to int and used directly as the index, so a new enumerator needs
// its row at the same position.
const Method kBool[] = {{"isLoginedThirdSDK", "()Z"}, {"isAutoLoginThirdSDK", "()Z"}};
const Method kText[] = {
    {"getZorGameBundleName", "()Ljava/lang/String;"},
    {"getZorGamePackageName", "()Ljava/lang/String;"},
    {"getLoginUinThirdSDK", "()Ljava/lang/String;"},
    {"getSessionThirdSDK", "()Ljava/lang/String;"},
};
// pass() calls each of these with a single jstring through the void call, so a row with another
// argument list or return type does not belong here.
const Method kTextArg[] = {{"openURL", "(Ljava/lang/String;)V"}, {"sendServerIDThirdSDK", "(Ljava/lang/String;)V"}};
const Method kShowDialog = {"showDialog", "(Ljava/lang/String;Ljava/lang/String;[Ljava/lang/String;[I)V"};
// Takes the same arguments as showDialog but returns an int, so it has to go through
// CallStaticIntMethod.
const Method kShowDialogWithBlock = {"showDialogWithBlock",
                                     "(Ljava/lang/String;Ljava/lang/String;[Ljava/lang/String;[I)I"};
const Method kAddNotify = {"addZorNotifyJNI", "(ILjava/lang/String;Ljava/lang/String;I)V"};
const Method kCancelNotify = {"cancelZorNotifyJNI", "(I)V"};
const Method kClearNotify = {"clearAllZorNotifyJNI", "()V"};
const Method kToast = {"showToast", "(Ljava/lang/String;I)V"};
// The JNI call is variadic and the compiler does not compare its arguments with this signature, so
// paymentThirdSDK must pass int, three strings and double in this order.
const Method kPayment = {"paymentThirdSDK", "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;D)V"};

// One call: the lookup, the local references made for it, and their release. Whatever the call
// leaves pending is cleared before anything else touches JNI.
class StaticCall {
public:
  // env, class and method id may be used only when the lookup succeeded, so callers test found()
  // first.
  explicit StaticCall(const Method& method) {
    m_found = eng::JniHelper::getStaticMethodInfo(m_info, kHostClass, method.name, method.signature);
  }
  // Runs on every return of the forwarding methods, the early ones included, which is why they
  // contain no cleanup of their own.
  ~StaticCall() {
    if (!m_found) return;
    eng::JniHelper::clearException(m_info.env);
    for (jobject ref : m_locals) m_info.env->DeleteLocalRef(ref);
    m_info.env->DeleteLocalRef(m_info.classID);
  }
  // A copy would delete the same local references a second time.
  StaticCall(const StaticCall&) = delete;
  StaticCall& operator=(const StaticCall&) = delete;

  bool found() const { return m_found; }
  JNIEnv* env() const { return m_info.env; }
  jclass cls() const { return m_info.classID; }
  jmethodID method() const { return m_info.methodID; }

  // The reference belongs to this object: callers must not delete it or use it after the object is
  // gone.
  jstring string(const char* text) { return keep(eng::JniHelper::newString(m_info.env, text)); }
  // Builds a String[] with the length and order of texts. An empty vector gives an array of length
  // 0, so null means failure only.
  jobjectArray strings(const std::vector<const char*>& texts) {
    JNIEnv* env = m_info.env;
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) return nullptr;
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(texts.size()), stringClass, nullptr);
    // The class is needed only to create the array; releasing it before the null check covers both
    // paths.
    env->DeleteLocalRef(stringClass);
    if (!array) return nullptr;
    keep(array);
    for (size_t i = 0; i < texts.size(); ++i) {
      jstring item = eng::JniHelper::newString(env, texts[i]);
      env->SetObjectArrayElement(array, static_cast<jsize>(i), item);
      // The array now refers to the string itself, so dropping the local reference each turn keeps
      // their number constant however long the list is.
      if (item) env->DeleteLocalRef(item);
    }
    return array;
  }
  jintArray ints(const std::vector<int>& values) {
    jintArray array = m_info.env->NewIntArray(static_cast<jsize>(values.size()));
    if (!array) return nullptr;
    keep(array);
    // SetIntArrayRegion reads jint values; the copy converts each int instead of assuming that the
    // two types are the same.
    std::vector<jint> copy(values.begin(), values.end());
    m_info.env->SetIntArrayRegion(array, 0, static_cast<jsize>(copy.size()), copy.data());
    return array;
  }
  // A returned string is a local reference too; the thread may be one we attached, whose
  // references are never freed by a return to Java.
  std::string takeString(jobject result) {
    // The characters are copied into a std::string first, so the text outlives the Java reference
    // deleted next.
    std::string text = eng::JniHelper::jstring2string(m_info.env, static_cast<jstring>(result));
    if (result) m_info.env->DeleteLocalRef(result);
    return text;
  }
  // False when building an argument failed (the exception is cleared by the destructor).
  bool argumentsReady() const { return !m_info.env->ExceptionCheck(); }

private:
  // Records a reference for the destructor and returns it with its own type; null is passed
  // through unrecorded.
  template <typename T>
  T keep(T ref) {
    if (ref) m_locals.push_back(ref);
    return ref;
  }
  eng::JniMethodInfo m_info;
  bool m_found = false;
  std::vector<jobject> m_locals;
};

}  // namespace

const char* methodName(HostVoid which) { return kVoid[static_cast<int>(which)].name; }
const char* methodName(HostBool which) { return kBool[static_cast<int>(which)].name; }
const char* methodName(HostText which) { return kText[static_cast<int>(which)].name; }
const char* methodName(HostTextArg which) { return kTextArg[static_cast<int>(which)].name; }

JniHost* JniHost::shared() {
  static JniHost* host = new JniHost();  // never destroyed: calls may come until the process ends
  return host;
}

// True only when Java answered. *pressed is written only then, so the caller's value stays as it
// was after a failed lookup, argument or call.
bool JniHost::showDialogWithBlock(const char* title, const char* message, const std::vector<const char*>& labels,
                                  const std::vector<int>& ids, int* pressed) {
  StaticCall c(kShowDialogWithBlock);
  if (!c.found()) return false;
  jstring t = c.string(title), m = c.string(message);
  jobjectArray l = c.strings(labels);
  jintArray i = c.ints(ids);
  if (!c.argumentsReady() || !t || !m || !l || !i) return false;
  jint answer = c.env()->CallStaticIntMethod(c.cls(), c.method(), t, m, l, i);
  // After an exception the returned int has no meaning, so this test must come before answer is
  // used.
  if (c.env()->ExceptionCheck()) return false;
  *pressed = answer;
  return true;
}

void JniHost::showDialog(const char* title, const char* message, const std::vector<const char*>& labels,
                         const std::vector<int>& ids) {
  StaticCall c(kShowDialog);
  if (!c.found()) return;
  jstring t = c.string(title), m = c.string(message);
  jobjectArray l = c.strings(labels);
  jintArray i = c.ints(ids);
  if (!c.argumentsReady() || !t || !m || !l || !i) return;
  c.env()->CallStaticVoidMethod(c.cls(), c.method(), t, m, l, i);
}

void JniHost::addZorNotify(int id, const char* first, const char* second, int value) {
  StaticCall c(kAddNotify);
  if (!c.found()) return;
  // The texts pass as they are: a null stays null.
  jstring a = first ? c.string(first) : nullptr, b = second ? c.string(second) : nullptr;
  // Null is a legal text here, so only a pending exception stops the call; the other methods that
  // send texts also refuse null.
  if (!c.argumentsReady()) return;
  c.env()->CallStaticVoidMethod(c.cls(), c.method(), static_cast<jint>(id), a, b, static_cast<jint>(value));
}

void JniHost::cancelZorNotify(int id) {
  StaticCall c(kCancelNotify);
  if (c.found()) c.env()->CallStaticVoidMethod(c.cls(), c.method(), static_cast<jint>(id));
}

void JniHost::clearAllZorNotify() {
  StaticCall c(kClearNotify);
  if (c.found()) c.env()->CallStaticVoidMethod(c.cls(), c.method());
}

void JniHost::paymentThirdSDK(int server, const char* name, const char* productText, const char* productName,
                              double price) {
  StaticCall c(kPayment);
  if (!c.found()) return;
  jstring n = c.string(name), t = c.string(productText), p = c.string(productName);
  if (!c.argumentsReady() || !n || !t || !p) return;
  c.env()->CallStaticVoidMethod(c.cls(), c.method(), static_cast<jint>(server), n, t, p, static_cast<jdouble>(price));
}

void JniHost::call(HostVoid which) {
  StaticCall c(kVoid[static_cast<int>(which)]);
  if (c.found()) c.env()->CallStaticVoidMethod(c.cls(), c.method());
}

// False also stands for a missing method or an exception; the caller cannot tell these from a real
// no.
bool JniHost::ask(HostBool which) {
  StaticCall c(kBool[static_cast<int>(which)]);
  if (!c.found()) return false;
  jboolean answer = c.env()->CallStaticBooleanMethod(c.cls(), c.method());
  return !c.env()->ExceptionCheck() && answer == JNI_TRUE;
}

std::string JniHost::text(HostText which) {
  StaticCall c(kText[static_cast<int>(which)]);
  if (!c.found()) return "";
  jobject result = c.env()->CallStaticObjectMethod(c.cls(), c.method());
  // An object result is not usable after an exception, so it is left unread and the answer is
  // empty.
  if (c.env()->ExceptionCheck()) return "";
  return c.takeString(result);
}

void JniHost::pass(HostTextArg which, const char* text) {
  StaticCall c(kTextArg[static_cast<int>(which)]);
  if (!c.found()) return;
  jstring arg = c.string(text);
  if (!c.argumentsReady() || !arg) return;
  c.env()->CallStaticVoidMethod(c.cls(), c.method(), arg);
}

void JniHost::showToast(const char* text, int value) {
  StaticCall c(kToast);
  if (!c.found()) return;
  jstring t = c.string(text);
  if (!c.argumentsReady() || !t) return;
  c.env()->CallStaticVoidMethod(c.cls(), c.method(), t, static_cast<jint>(value));
}

}  // namespace androidhost
