#include "platform/android/OperationPlatform.h"
#include <cstdlib>

namespace {
std::string s_version;
std::string s_identifier;

// atoi rules (leading blanks, sign, digits up to the first other character), without atoi's
// undefined overflow.
uint8_t lowByte(const std::string& piece) { return static_cast<uint8_t>(std::strtol(piece.c_str(), nullptr, 10)); }
}  // namespace

int OperationPlatform::type() { return OperationPlatform_AndroidThird; }

void OperationPlatform::SetVersion(const char* text) { s_version = text ? text : ""; }

std::string OperationPlatform::GetVersion() { return s_version; }

void OperationPlatform::GetVersion(std::vector<uint8_t>& bytes) {
  bytes.clear();
  size_t first = s_version.find('.');
  if (first == std::string::npos) return;
  bytes.push_back(lowByte(s_version.substr(0, first)));
  size_t second = s_version.find('.', first + 1);
  if (second == std::string::npos) return;
  bytes.push_back(lowByte(s_version.substr(first + 1, second - first - 1)));
  bytes.push_back(lowByte(s_version.substr(second + 1)));
}

void OperationPlatform::SetIdentifier(const char* text) { s_identifier = text ? text : ""; }

std::string OperationPlatform::GetIdentifier() { return s_identifier; }
