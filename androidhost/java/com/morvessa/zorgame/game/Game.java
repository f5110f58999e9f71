package com.morvessa.zorgame.game;

import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.util.Properties;

/**
 * The desktop stand-in for the Android host activity: the same class path, natives and static
 * methods as on the device. It owns no window: its renderer draws into the library's headless
 * context. The channel SDK, dialogs, toasts and notifications are played from a small
 * configuration (a properties file), and every call the library makes is written as one line
 * to the call log, so tests and the demo can read what the library asked of the host.
 */
public class Game {
  static {
    System.loadLibrary("zorgame");
  }

  // The library's natives. The host delivers every one on the render thread.
  public static native void nativeSetVersionAndId(String version, String identifier);
  public static native void callDialogCallBack(int button);
  public static native void startLoginVerify();
  public static native int getGameOemType();
  public static native boolean isGamePending();
  public static native void initThirdSDKSuccessed();
  public static native void initThirdSDKFailed();
  public static native void loginResultSuccessed();
  public static native void loginResultFailed();
  public static native void paymentSuccessed();
  public static native void paymentFailed();
  public static native void paymentCancel();

  private static final Properties config = new Properties();
  private static OutputStream callLog;
  private static GameRenderer renderer;

  static String setting(String key, String fallback) {
    return config.getProperty(key, fallback);
  }

  static int intSetting(String key, int fallback) {
    try {
      return Integer.parseInt(setting(key, Integer.toString(fallback)).trim());
    } catch (NumberFormatException e) {
      return fallback;
    }
  }

  /**
   * One line per call, written through at once: the process may end right after it. With
   * stampCalls=true each line starts with the wall-clock time in milliseconds (timed runs).
   */
  static synchronized void record(String line) {
    if (callLog == null) return;
    if (setting("stampCalls", "false").equals("true")) line = System.currentTimeMillis() + " " + line;
    try {
      callLog.write((line + "\n").getBytes(StandardCharsets.UTF_8));
      callLog.flush();
    } catch (IOException e) {
      System.err.println("call log: " + e);
    }
  }

  private static void post(String what, Runnable task) {
    renderer.post(what, task);
  }

  private static String buttons(String[] labels, int[] ids) {
    StringBuilder out = new StringBuilder();
    for (int i = 0; i < labels.length; ++i) {
      if (i > 0) out.append(',');
      out.append(labels[i]).append(':').append(i < ids.length ? ids[i] : -1);
    }
    return out.toString();
  }

  /** The pressed button's id: the one at the configured position; -1 when there is none. */
  private static int pressed(int[] ids) {
    int position = intSetting("dialogPress", 0);
    return position >= 0 && position < ids.length ? ids[position] : -1;
  }

  // The static methods the library calls.
  public static void openURL(String url) {
    record("openURL " + url);
  }

  public static void showDialog(String title, String message, String[] labels, int[] ids) {
    record("showDialog " + title + "|" + message + "|" + buttons(labels, ids));
    final int button = pressed(ids);
    post("callDialogCallBack", () -> callDialogCallBack(button));
  }

  public static int showDialogWithBlock(String title, String message, String[] labels, int[] ids) {
    record("showDialogWithBlock " + title + "|" + message + "|" + buttons(labels, ids));
    return pressed(ids);
  }

  public static void addZorNotifyJNI(int id, String first, String second, int value) {
    record("addZorNotifyJNI " + id + "|" + first + "|" + second + "|" + value);
  }

  public static void cancelZorNotifyJNI(int id) {
    record("cancelZorNotifyJNI " + id);
  }

  public static void clearAllZorNotifyJNI() {
    record("clearAllZorNotifyJNI");
  }

  public static void showToast(String text, int value) {
    record("showToast " + text + "|" + value);
  }

  public static void willExitapp() {
    record("willExitapp");
  }

  public static String getZorGameBundleName() {
    record("getZorGameBundleName");
    return setting("bundleName", "");
  }

  public static String getZorGamePackageName() {
    record("getZorGamePackageName");
    return setting("packageName", "");
  }

  public static void initializeThirdSDK() {
    record("initializeThirdSDK");
    if (setting("sdkInit", "success").equals("success")) {
      post("initThirdSDKSuccessed", Game::initThirdSDKSuccessed);
    } else {
      post("initThirdSDKFailed", Game::initThirdSDKFailed);
    }
  }

  public static void startUpThirdSDK() {
    record("startUpThirdSDK");
  }

  public static void switchAccountThirdSDK() {
    record("switchAccountThirdSDK");
    answerLogin();
  }

  public static boolean isLoginedThirdSDK() {
    record("isLoginedThirdSDK");
    return setting("logined", "false").equals("true");
  }

  public static void loginThirdSDK() {
    record("loginThirdSDK");
    answerLogin();
  }

  private static void answerLogin() {
    if (setting("login", "success").equals("success")) {
      post("loginResultSuccessed", Game::loginResultSuccessed);
    } else {
      post("loginResultFailed", Game::loginResultFailed);
    }
  }

  public static boolean isAutoLoginThirdSDK() {
    record("isAutoLoginThirdSDK");
    return setting("autoLogin", "false").equals("true");
  }

  public static void logoutThirdSDK() {
    record("logoutThirdSDK");
  }

  // The uin and the session are the player's: the log names the call, never the answer.
  public static String getLoginUinThirdSDK() {
    record("getLoginUinThirdSDK");
    return setting("loginUin", "");
  }

  public static String getSessionThirdSDK() {
    record("getSessionThirdSDK");
    return setting("session", "");
  }

  public static void onPauseThirdSDK() {
    record("onPauseThirdSDK");
  }

  public static void sendServerIDThirdSDK(String serverId) {
    record("sendServerIDThirdSDK " + serverId);
  }

  public static void paymentThirdSDK(int server, String name, String productText, String productName, double price) {
    record("paymentThirdSDK " + server + "|" + name + "|" + productText + "|" + productName + "|" + price);
    String result = setting("payment", "success");
    if (result.equals("success")) {
      post("paymentSuccessed", Game::paymentSuccessed);
    } else if (result.equals("cancel")) {
      post("paymentCancel", Game::paymentCancel);
    } else {
      post("paymentFailed", Game::paymentFailed);
    }
  }

  /** Runs the host: args[0] is the configuration file. Ends the process when the run is over. */
  public static void main(String[] args) throws IOException {
    if (args.length < 1) {
      System.err.println("usage: Game <configuration file>");
      System.exit(2);
    }
    try (InputStreamReader in = new InputStreamReader(new FileInputStream(args[0]), StandardCharsets.UTF_8)) {
      config.load(in);
    }
    String log = setting("callLog", "");
    if (!log.isEmpty()) callLog = new FileOutputStream(log, true);
    renderer = new GameRenderer();
    final String version = setting("version", "1.0.0");
    final String identifier = setting("identifier", "");
    post("nativeSetVersionAndId", () -> nativeSetVersionAndId(version, identifier));
    renderer.run();
  }
}
