// The library's JNI entry points: the load hook, the host class Game's twelve natives and the
// renderer's. Each converts its arguments and hands over; the decisions are elsewhere. The host
// delivers them on the thread that runs the engine, so none of them hops threads.
#include <jni.h>
#include <memory>
#include "GameSource/ZorAlert.h"
#include "PelStore/StoreManager.h"
#include "androidhost/HostCalls.h"
#include "androidhost/JniHost.h"
#include "engine/Director.h"
#include "engine/JniHelper.h"
#include "engine/RenderContext.h"
#include "platform/android/GameApp.h"
#include "platform/android/OperationPlatform.h"
#include "platform/android/ProcessEnd.h"
#include "support/Log.h"
#include "update/GameUpdate.h"

namespace {

// The device's GL surface; on Linux a headless context of the surface's size. Never destroyed:
// the process ends with frames possibly still referring to it.
eng::RenderContext* s_surface = nullptr;

eng::Application* createGameApp() { return new GameApp(); }

void paymentResult(int state) {
  eng::Director::shared()->resume();
  if (StoreManager* manager = StoreManager::shared()) manager->OnPaymentResult(state, nullptr, nullptr);
}

}  // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  eng::JniHelper::setJavaVM(vm);
  androidhost::setHostCalls(androidhost::JniHost::shared());
  return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_morvessa_zorgame_game_Game_nativeSetVersionAndId(JNIEnv* env, jclass, jstring version,
                                                                                 jstring identifier) {
  OperationPlatform::SetVersion(eng::JniHelper::jstring2string(env, version).c_str());
  OperationPlatform::SetIdentifier(eng::JniHelper::jstring2string(env, identifier).c_str());
}

JNIEXPORT void JNICALL Java_com_morvessa_zorgame_game_Game_callDialogCallBack(JNIEnv*, jclass, jint button) {
  if (ZorDialogCallback callback = ZorDialogStoredCallback()) callback(button);
}

JNIEXPORT void JNICALL Java_com_morvessa_zorgame_game_Game_startLoginVerify(JNIEnv*, jclass) {
  OperationPlatform::OnLoginVerify();
}

JNIEXPORT jint JNICALL Java_com_morvessa_zorgame_game_Game_getGameOemType(JNIEnv*, jclass) {
  return OperationPlatform::type();
}

JNIEXPORT jboolean JNICALL Java_com_morvessa_zorgame_game_Game_isGamePending(JNIEnv*, jclass) {
  return OperationPlatform::IsPending() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_morvessa_zorgame_game_Game_initThirdSDKSuccessed(JNIEnv*, jclass) {
  eng::Director::shared()->resume();
  GameUpdate::InitUpdateInfo();
  GameApp::OnCheckApplicationCallback(GameUpdate::CheckUpdateApplication());
}

JNIEXPORT void JNICALL Java_com_morvessa_zorgame_game_Game_initThirdSDKFailed(JNIEnv*, jclass) {
  ZorAlert::Show(ALERT_INFOMATION, ALERT_BUTTON_OK, "提示", "初始化FenwiSDK失败");
  ZorEndProcess(0);
}

JNIEXPORT void JNICALL Java_com_morvessa_zorgame_game_Game_loginResultSuccessed(JNIEnv*, jclass) {
  eng::Director::shared()->resume();
  OperationPlatform::OnLoginResult(LoginResult_Success);
}

JNIEXPORT void JNICALL Java_com_morvessa_zorgame_game_Game_loginResultFailed(JNIEnv*, jclass) {
  eng::Director::shared()->resume();
  OperationPlatform::OnLoginResult(LoginResult_PlatformError);
}

JNIEXPORT void JNICALL Java_com_morvessa_zorgame_game_Game_paymentSuccessed(JNIEnv*, jclass) { paymentResult(10); }
JNIEXPORT void JNICALL Java_com_morvessa_zorgame_game_Game_paymentFailed(JNIEnv*, jclass) { paymentResult(4); }
JNIEXPORT void JNICALL Java_com_morvessa_zorgame_game_Game_paymentCancel(JNIEnv*, jclass) { paymentResult(3); }

// The renderer: surface created, one frame, background, foreground.
JNIEXPORT void JNICALL Java_com_morvessa_zorgame_game_GameRenderer_nativeInit(JNIEnv*, jclass, jint width,
                                                                              jint height) {
  if (eng::Director::shared()->getOpenGLView()) return;  // a re-created surface starts nothing
  if (!s_surface && width > 0 && height > 0) s_surface = eng::RenderContext::createOffscreen(width, height).release();
  Dov::XLog("surface %d x %d", static_cast<int>(width), static_cast<int>(height));
  eng::nativeInit(width, height, createGameApp);  // a launch that fails has said why
}

JNIEXPORT void JNICALL Java_com_morvessa_zorgame_game_GameRenderer_nativeRender(JNIEnv*, jclass) {
  eng::Director::shared()->mainLoop();
}

JNIEXPORT void JNICALL Java_com_morvessa_zorgame_game_GameRenderer_nativeOnPause(JNIEnv*, jclass) {
  eng::Application::sharedApplication()->enterBackground();
}

JNIEXPORT void JNICALL Java_com_morvessa_zorgame_game_GameRenderer_nativeOnResume(JNIEnv*, jclass) {
  eng::Application::sharedApplication()->enterForeground();
}

// Desktop host only: the last drawn frame as a PNG file.
JNIEXPORT jboolean JNICALL Java_com_morvessa_zorgame_game_GameRenderer_nativeSaveFrame(JNIEnv* env, jclass,
                                                                                      jstring path) {
  return s_surface && s_surface->saveFrameToPNG(eng::JniHelper::jstring2string(env, path)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_morvessa_zorgame_game_GameRenderer_nativeEnd(JNIEnv*, jclass, jint code) {
  ZorEndProcess(code);
}

}  // extern "C"
