// Starts the Python file server (tests/peers/http_file_server.py) for one test and stops it.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/TempDir.h"
#include "fixtures/TestBytes.h"

namespace zortest {

class HttpPeer {
public:
  // Serves the files below root.
  explicit HttpPeer(const std::string& root) : m_root(root) {
    const std::string script = std::string(ZOR_TEST_SOURCE_DIR) + "/peers/http_file_server.py";
    const std::string portFile = m_dir.file("port"), log = logPath(), rules = rulesPath();
    // The system's interpreter when there is one (a wrapper in PATH may not exec it directly).
    const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    m_pid = ::fork();
    if (m_pid == 0) {
      ::setpgid(0, 0);  // its own group: stopping it stops whatever it started
      ::execlp(python, python, script.c_str(), "--root", root.c_str(), "--port-file", portFile.c_str(), "--log",
               log.c_str(), "--rules", rules.c_str(), "--bodies", bodiesPath().c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 2000 && m_port == 0; ++i) {
      std::ifstream in(portFile);
      if (!(in >> m_port)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~HttpPeer() {
    if (m_pid > 0) {
      ::kill(-m_pid, SIGTERM);
      ::kill(m_pid, SIGTERM);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  HttpPeer(const HttpPeer&) = delete;
  HttpPeer& operator=(const HttpPeer&) = delete;

  bool started() const { return m_port != 0; }
  std::string baseAddress() const { return "http://127.0.0.1:" + std::to_string(m_port); }
  const std::string& root() const { return m_root; }

  // "<path> <rule>" lines; see the script. Replaces every earlier rule.
  void setRules(const std::string& rules) { writeFile(rulesPath(), rules); }
  // The bodies of the POST requests so far, in order.
  std::vector<std::string> postBodies() const {
    std::vector<std::string> bodies;
    std::istringstream in(readFile(bodiesPath()));
    for (std::string hex; std::getline(in, hex);) {
      const std::vector<uint8_t> bytes = FromHex(hex);
      bodies.emplace_back(bytes.begin(), bytes.end());
    }
    return bodies;
  }
  // The POST bodies once there are `count` of them, or what came within ten seconds.
  std::vector<std::string> awaitPostBodies(size_t count) const {
    for (int i = 0; i < 1000 && postBodies().size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return postBodies();
  }
  // The requests so far, "<method> <path> <status>" each.
  std::vector<std::string> requests() const {
    std::vector<std::string> lines;
    std::istringstream in(readFile(logPath()));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void clearRequests() { writeFile(logPath(), ""); }

private:
  std::string logPath() const { return m_dir.file("requests.log"); }
  std::string rulesPath() const { return m_dir.file("rules"); }
  std::string bodiesPath() const { return m_dir.file("bodies.log"); }
  TempDir m_dir;
  std::string m_root;
  pid_t m_pid = -1;
  int m_port = 0;
};

}  // namespace zortest
