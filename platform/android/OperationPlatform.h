// The one place that knows which distribution channel the client serves: the platform type,
// and the application version and device identifier the host hands over at start-up.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum {
  OperationPlatform_Nil = 0,
  OperationPlatform_Apple = 1,
  OperationPlatform_Android = 2,
  OperationPlatform_JB_Quenta = 3,
  OperationPlatform_JB_Tarvo = 4,
  OperationPlatform_AndroidThird = 5,  // Android with the channel operator's SDK
};

class OperationPlatform {
public:
  static int type();

  static void SetVersion(const char* text);
  static std::string GetVersion();
  // The version's dotted numbers, each cut to 8 bits: "1.2.3" gives 1, 2, 3; "2.13" gives 2
  // only; a text without '.' gives none.
  static void GetVersion(std::vector<uint8_t>& bytes);

  static void SetIdentifier(const char* text);
  static std::string GetIdentifier();
};
