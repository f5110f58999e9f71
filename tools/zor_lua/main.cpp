// Script runner for development and tests: a stand-in for the host activity that sets up the
// platform layer (settings, writable directory), installs the Lua script engine, runs one script
// (a file of the platform file system, or a module of the installed resource bundle), then
// drives the main loop with a fixed dt for a number of frames or until the script ends the
// process (os.exit). Scripts write output with io.write: print is silent, as on the device.
//
// Exit status: 0 when the script ran, 1 when it failed to load or run, 2 on a usage error; a
// script's os.exit gives its own.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include "PelSpriptModule/PelLuaEngine.h"
#include "ResourcesManager/Bundle/ResourcesManagerBundle.h"
#include "ResourcesManager/ResourcesManager.h"
#include "config/ClientSettings.h"
#include "engine/Director.h"
#include "engine/ScriptEngineInterface.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: zor_lua [options] <script.lua>\n"
               "       zor_lua [options] --module <resource path>\n"
               "options:\n"
               "  --settings FILE   load client settings (key = value lines)\n"
               "  --writable DIR    the writable directory (the bundle is DIR/files/GameResource.rpq)\n"
               "  --frames N        run N frames after the script (default 0)\n"
               "  --dt SECONDS      the fixed frame time (default 0.016)\n"
               "  --scheme N        the resource scheme, 0 to 4 (default 0)\n");
  return 2;
}

bool parseNumber(const char* text, double* out) {
  char* end = nullptr;
  *out = std::strtod(text, &end);
  return *text && !*end;
}

struct Options {
  std::string script;
  bool module = false;
  long frames = 0;
  double dt = 0.016;
  int scheme = 0;
};

bool parse(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    double number = 0;
    if (arg == "--settings" && hasValue) {
      if (!config::ClientSettings::loadFile(argv[++i])) {
        std::fprintf(stderr, "zor_lua: cannot read settings %s\n", argv[i]);
        return false;
      }
    } else if (arg == "--writable" && hasValue) {
      config::ClientSettings::set(config::kWritablePath, argv[++i]);
    } else if (arg == "--frames" && hasValue && parseNumber(argv[++i], &number) && number >= 0) {
      options->frames = static_cast<long>(number);
    } else if (arg == "--dt" && hasValue && parseNumber(argv[++i], &number) && number >= 0) {
      options->dt = number;
    } else if (arg == "--scheme" && hasValue && parseNumber(argv[++i], &number) && number >= 0 && number <= 4) {
      options->scheme = static_cast<int>(number);
    } else if (arg == "--module" && hasValue && options->script.empty()) {
      options->module = true;
      options->script = argv[++i];
    } else if (arg.compare(0, 2, "--") != 0 && options->script.empty()) {
      options->script = arg;
    } else {
      return false;
    }
  }
  return !options->script.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, &options)) return usage();
  // The log file goes beside the writable directory's files unless the settings say otherwise.
  if (!config::ClientSettings::find(config::kExternalStoragePath)) {
    config::ClientSettings::set(config::kExternalStoragePath, config::ClientSettings::writablePath());
  }

  ResourcesManager::SetScheme(options.scheme);
  if (std::filesystem::exists(ResourcesManagerBundle::archivePath())) {
    ResourcesManager::SetResourcesManager(ResourcesManagerBundle::create(false));
  } else if (options.module) {
    std::fprintf(stderr, "zor_lua: no bundle at %s\n", ResourcesManagerBundle::archivePath().c_str());
    return 1;
  }

  PelLuaEngine* engine = PelLuaEngine::defaultEngine();
  eng::ScriptEngineManager::shared()->setScriptEngine(engine);
  const int status = options.module ? engine->executeScriptWithResource(options.script.c_str())
                                    : engine->executeScriptFile(options.script.c_str());
  if (status != 0) {
    std::fprintf(stderr, "zor_lua: %s %s\n", options.script.c_str(),
                 status < 0 ? "is not in the bundle" : "failed (see the log)");
    return 1;
  }

  eng::Director* director = eng::Director::shared();
  for (long frame = 0; frame < options.frames; ++frame) director->stepFrame(static_cast<float>(options.dt));
  std::fflush(stdout);
  return 0;
}
