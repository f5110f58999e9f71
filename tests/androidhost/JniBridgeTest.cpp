// The engine's Java bridge and the host calls under a real VM (JNI checks on), in this process.
// The host class is not on the class path here, so every host call meets a missing method.
#include <gtest/gtest.h>
#include <jni.h>
#include <thread>
#include "androidhost/HostCalls.h"
#include "androidhost/JniHost.h"
#include "engine/JniHelper.h"

// Runs text conversion, static method lookup and thread attachment through eng::JniHelper, then
// the host calls whose Java side is absent. vm() creates the process's one virtual machine on
// first use and hands it to JniHelper, and the fixture fetches this thread's JNIEnv before each
// test. The machine is never destroyed, so the leak suppressions keep its libraries' own
// allocations out of the sanitizer's report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libjava.so\n"; }

namespace {

// The static initializer runs once, because a process can hold only one VM. A failed creation is
// remembered as null, so each later test stops in SetUp rather than trying again.
JavaVM* vm() {
  static JavaVM* created = [] {
    JavaVMOption options[] = {{const_cast<char*>("-Xcheck:jni"), nullptr}, {const_cast<char*>("-Xrs"), nullptr}};
    JavaVMInitArgs init{};
    init.version = JNI_VERSION_1_8;
    init.nOptions = 2;
    init.options = options;
    JavaVM* made = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&made, reinterpret_cast<void**>(&env), &init) != JNI_OK) return static_cast<JavaVM*>(nullptr);
    eng::JniHelper::setJavaVM(made);
    return made;
  }();
  return created;
}

class JniBridge : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(vm(), nullptr);
    env = eng::JniHelper::getEnv();
    ASSERT_NE(env, nullptr);
  }
  JNIEnv* env = nullptr;
};

TEST_F(JniBridge, TextsCrossAsUtf16) {
  struct Case {
    const char* name;
    const char* utf8;
    // Counts UTF-16 units, not characters: the emoji takes a surrogate pair, so with the x it
    // makes 3.
    jsize units;
    const char* back;
  } cases[] = {
      {"ascii", "openURL", 7, "openURL"},
      {"chinese", "提示", 2, "提示"},
      {"outside the basic plane", "\xF0\x9F\x98\x80x", 3, "\xF0\x9F\x98\x80x"},
      {"empty", "", 0, ""},
      {"null", nullptr, 0, ""},
      {"invalid UTF-8 is replaced", "a\xFF", 2, "a\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    jstring made = eng::JniHelper::newString(env, c.utf8);
    ASSERT_NE(made, nullptr) << c.name;
    EXPECT_EQ(env->GetStringLength(made), c.units) << c.name;
    EXPECT_EQ(eng::JniHelper::jstring2string(env, made), c.back) << c.name;
    // This thread never returns to Java, which would free local references, so each one is deleted
    // by hand.
    env->DeleteLocalRef(made);
  }
  EXPECT_EQ(eng::JniHelper::jstring2string(env, nullptr), "");
}

TEST_F(JniBridge, FailedLookupsLeaveNoExceptionPending) {
  struct Case {
    const char* cls;
    const char* method;
    const char* signature;
  } cases[] = {
      {"java/lang/System", "noSuchMethod", "()V"},
      {"java/lang/System", "currentTimeMillis", "()I"},  // wrong signature
      {"no/such/Class", "main", "()V"},
  };
  for (const Case& c : cases) {
    eng::JniMethodInfo info;
    EXPECT_FALSE(eng::JniHelper::getStaticMethodInfo(info, c.cls, c.method, c.signature)) << c.method;
    // An exception left pending here would make the JNI calls of the next round illegal.
    EXPECT_FALSE(env->ExceptionCheck()) << c.method;
  }
  eng::JniMethodInfo info;
  ASSERT_TRUE(eng::JniHelper::getStaticMethodInfo(info, "java/lang/System", "currentTimeMillis", "()J"));
  EXPECT_GT(env->CallStaticLongMethod(info.classID, info.methodID), 0);
  env->DeleteLocalRef(info.classID);
}

TEST_F(JniBridge, OtherThreadsAreAttachedWhenTheyAsk) {
  bool attached = false;
  std::string back;
  // A JNIEnv belongs to one thread, so the worker must fetch its own and cannot borrow the
  // fixture's.
  std::thread worker([&] {
    JNIEnv* own = eng::JniHelper::getEnv();
    attached = own != nullptr;
    if (!own) return;
    jstring made = eng::JniHelper::newString(own, "工作");
    back = eng::JniHelper::jstring2string(own, made);
    own->DeleteLocalRef(made);
  });
  worker.join();
  EXPECT_TRUE(attached);
  EXPECT_EQ(back, "工作");
}

TEST_F(JniBridge, MissingHostMethodsAnswerTheirDefaults) {
  // The installed host is process-wide state, so the test ends by setting it back to null.
  androidhost::setHostCalls(androidhost::JniHost::shared());
  const char* labels[] = {"OK", "Cancel"};
  const int ids[] = {0, 1};
  EXPECT_EQ(ZorBlockDialog("title", "message", labels, ids, 2), kZorDialogNotShown);
  EXPECT_FALSE(isLoginedThirdSDKJNI());
  EXPECT_EQ(getLoginUinThirdSDKJNI(), "");
  EXPECT_EQ(getZorGameBundleName(), "");
  // These three calls return nothing; the exception check after them is what shows that the
  // missing methods were handled.
  openURLJNI("http://127.0.0.1/");
  addZorNotify(1, nullptr, "second", 3);
  ZorDialog("title", nullptr, labels, ids, 2, nullptr);
  EXPECT_FALSE(env->ExceptionCheck());
  androidhost::setHostCalls(nullptr);
}

}  // namespace
