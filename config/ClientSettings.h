// The client's settings in one place: server addresses, directories and the values the client
// shares with its servers. Read from a "key = value" file (path in ZOR_SETTINGS) at first use;
// tests and hosts may set values directly. Secrets have no default and are never logged.
#pragma once
#include <optional>
#include <string>

namespace config {

// Well-known keys.
inline constexpr const char* kWritablePath = "WritablePath";               // app's writable directory
inline constexpr const char* kExternalStoragePath = "ExternalStoragePath";  // log file directory
inline constexpr const char* kConnectionCipherKey = "ConnectionCipherKey";  // secret, 16 bytes as hex
inline constexpr const char* kConnectionCipherSeed = "ConnectionCipherSeed";  // secret, 16 bytes as hex
inline constexpr const char* kPasswordSalt = "PasswordSalt";                // secret, 27 characters
inline constexpr const char* kDownloadConnectTimeout = "DownloadConnectTimeout";  // seconds (30)
// Every HTTP transfer of the library (downloads, version check, text fetcher, gateway, ping)
// fails after moving fewer than DownloadLowSpeedLimit bytes a second for DownloadLowSpeedTime
// seconds; the download queue takes its stall time from CDownloads::m_timeoutForRead.
inline constexpr const char* kDownloadLowSpeedLimit = "DownloadLowSpeedLimit";  // bytes/s (4)
inline constexpr const char* kDownloadLowSpeedTime = "DownloadLowSpeedTime";  // seconds (30)
inline constexpr const char* kPackagedFilesPath = "PackagedFilesPath";  // host's packaged files (writable + "assets/")
inline constexpr const char* kUpdateServerAddress = "UpdateServerAddress";  // base of version.ver and RES.idx
inline constexpr const char* kClientDownloadAddress = "ClientDownloadAddress";  // the new client package
inline constexpr const char* kStoreAppId = "StoreAppId";  // the application's store identifier (0)
inline constexpr const char* kDeviceLanguage = "DeviceLanguage";  // "zh", "en" or a locale name (environment locale)

class ClientSettings {
public:
  // The value, or the key's built-in default, or nothing.
  static std::optional<std::string> find(const std::string& key);
  static std::string get(const std::string& key, const std::string& fallback = std::string());
  static int getInt(const std::string& key, int fallback);
  static void set(const std::string& key, const std::string& value);
  static void unset(const std::string& key);
  // Reads "key = value" lines ('#' starts a comment); false when the file cannot be read.
  static bool loadFile(const std::string& path);
  // Forgets every value set or loaded (the next use reads ZOR_SETTINGS again).
  static void reset();
  static bool isSecret(const std::string& key);

  // Directories, always ending with '/'.
  static std::string writablePath();
  static std::string externalStoragePath();
  // A secret given as hex: the decoded bytes, or nothing when unset or malformed.
  static std::optional<std::string> secretBytes(const std::string& key, size_t expectedLength);
};

}  // namespace config
