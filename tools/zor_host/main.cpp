// Starts the desktop Java host in a VM of its own: the host class Game (from the jar) with the
// library loaded from the given folder, the VM's JNI checks on. The host ends the process itself
// when its run is over; the exit code is the library's.
//
//   zor_host <host jar> <library folder> <configuration file>
#include <jni.h>
#include <cstdio>
#include <string>

// The VM keeps its own allocations until the process ends; only the library's leaks matter.
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libjava.so\nleak:libjli.so\n"; }

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: zor_host <host jar> <library folder> <configuration file>\n");
    return 2;
  }
  std::string classPath = std::string("-Djava.class.path=") + argv[1];
  std::string libraryPath = std::string("-Djava.library.path=") + argv[2];
  JavaVMOption options[] = {
      {const_cast<char*>(classPath.c_str()), nullptr},
      {const_cast<char*>(libraryPath.c_str()), nullptr},
      {const_cast<char*>("-Xcheck:jni"), nullptr},
      // The VM leaves the process's signals alone (the sanitizers use them too).
      {const_cast<char*>("-Xrs"), nullptr},
  };
  JavaVMInitArgs init{};
  init.version = JNI_VERSION_1_8;
  init.nOptions = sizeof options / sizeof options[0];
  init.options = options;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &init) != JNI_OK) {
    std::fprintf(stderr, "zor_host: the Java VM did not start\n");
    return 1;
  }
  int rc = 1;
  jclass game = env->FindClass("com/morvessa/zorgame/game/Game");
  jmethodID main = game ? env->GetStaticMethodID(game, "main", "([Ljava/lang/String;)V") : nullptr;
  jclass stringClass = env->FindClass("java/lang/String");
  if (main && stringClass) {
    jobjectArray args = env->NewObjectArray(1, stringClass, env->NewStringUTF(argv[3]));
    env->CallStaticVoidMethod(game, main, args);
    rc = env->ExceptionCheck() ? 1 : 0;
  }
  if (env->ExceptionCheck()) env->ExceptionDescribe();
  std::fprintf(stderr, "zor_host: the host returned without ending the process\n");
  vm->DestroyJavaVM();
  return rc == 0 ? 1 : rc;
}
