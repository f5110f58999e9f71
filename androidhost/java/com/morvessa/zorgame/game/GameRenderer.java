package com.morvessa.zorgame.game;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ConcurrentLinkedQueue;

/**
 * The host's renderer: one thread that creates the surface (native init), draws one frame at a
 * time and runs every native call posted to it between frames, since the engine is not
 * thread-safe. It stops after the configured number of frames, saving the configured frames
 * as PNG files, and then ends the process through the library.
 */
public class GameRenderer {
  static native void nativeInit(int width, int height);
  static native void nativeRender();
  static native void nativeOnPause();
  static native void nativeOnResume();
  static native boolean nativeSaveFrame(String path);
  static native void nativeEnd(int code);

  private static final class Posted {
    final String what;
    final Runnable task;

    Posted(String what, Runnable task) {
      this.what = what;
      this.task = task;
    }
  }

  private final ConcurrentLinkedQueue<Posted> queue = new ConcurrentLinkedQueue<>();

  void post(String what, Runnable task) {
    queue.add(new Posted(what, task));
  }

  private void drain() {
    for (Posted p; (p = queue.poll()) != null; ) {
      Game.record("native " + p.what);
      p.task.run();
    }
  }

  /** "frame:path,frame:path" */
  private static List<String[]> shots() {
    List<String[]> out = new ArrayList<>();
    for (String item : Game.setting("shots", "").split(",")) {
      int colon = item.indexOf(':');
      if (colon > 0) out.add(new String[] {item.substring(0, colon).trim(), item.substring(colon + 1).trim()});
    }
    return out;
  }

  void run() {
    final int width = Game.intSetting("width", 1280);
    final int height = Game.intSetting("height", 720);
    final int frames = Game.intSetting("frames", 60);
    final int intervalMs = Game.intSetting("intervalMs", 16);
    final int pauseAt = Game.intSetting("pauseAtFrame", -1);
    final List<String[]> shots = shots();
    Thread thread = new Thread(() -> {
      drain();
      Game.record("native nativeInit " + width + "x" + height);
      nativeInit(width, height);
      for (int frame = 1; frame <= frames; ++frame) {
        drain();
        if (frame == pauseAt) {
          Game.record("native nativeOnPause");
          nativeOnPause();
          Game.record("native nativeOnResume");
          nativeOnResume();
        }
        nativeRender();
        for (String[] shot : shots) {
          if (shot[0].equals(Integer.toString(frame))) {
            Game.record("shot " + frame + " " + (nativeSaveFrame(shot[1]) ? "saved" : "failed"));
          }
        }
        try {
          Thread.sleep(intervalMs);
        } catch (InterruptedException e) {
          break;
        }
      }
      drain();
      Game.record("end");
      nativeEnd(0);
    }, "GLThread");
    thread.start();
    try {
      thread.join();
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
    }
  }
}
