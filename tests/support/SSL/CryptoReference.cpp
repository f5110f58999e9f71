/*
 * Runs a Python script as a separate process and returns what it prints, so that the tests have
 * expected values computed by other code.
 */
#include "support/SSL/CryptoReference.h"
#include <gtest/gtest.h>
#include <cstdio>
#include "fixtures/TempDir.h"

namespace zortest {

namespace {
std::string Run(const std::string& arguments) {
  std::string command = "python3 " ZOR_SOURCE_ROOT "/tests/peers/crypto_reference.py " + arguments;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  int status = ::pclose(pipe);
  // A failed script marks the running test as failed but doesn't stop it.
  EXPECT_EQ(status, 0) << command;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}
}  // namespace

std::string Reference(const std::string& operation, const std::vector<uint8_t>& data) {
  // The directory must outlive the Run call, since the script reads the data file from it.
  TempDir dir;
  writeFile(dir.file("data"), std::string(data.begin(), data.end()));
  return Run(operation + " " + dir.file("data"));
}

// The quotes keep the shell from interpreting * and parentheses.
std::string ReferenceInt(const std::string& expression) { return Run("int '" + expression + "'"); }

}  // namespace zortest
