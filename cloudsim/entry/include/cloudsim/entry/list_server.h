#pragma once
// The list server of the entry servers: plain HTTP on a loopback port,
// serving the encoded list file at "/device_status_info.dat". A test sets
// the groups (or raw file text), makes it fail with a status, or makes it
// cut the body short.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cloudsim/entry/entry_wire.h"

namespace cloudsim::entry {

constexpr const char* kListPath = "/device_status_info.dat";
// The key the client uses when its settings name no other.
constexpr const char* kDefaultListKey = "Tavik507";

struct ListEntry {
  std::string ip;
  std::string domain;
  int port = 0;
};

// {"version", "date", "group_num", "groups": [{"config": [...]}]}
std::string ListJson(const std::vector<std::vector<ListEntry>>& groups, const std::string& version = "1.0",
                     int groupNum = -1);

class ListServer {
 public:
  ListServer();
  ~ListServer();
  ListServer(const ListServer&) = delete;
  ListServer& operator=(const ListServer&) = delete;

  // Listens on `port` of 127.0.0.1 (0: an ephemeral one).
  bool Start(std::string* error = nullptr, int port = 0);
  void Stop();
  std::string BaseUrl() const;  // "http://127.0.0.1:<port>"
  int Port() const;

  // The file served from now on: the JSON encoded under key.
  void SetList(const std::string& json, const std::string& key = kDefaultListKey);
  // The file text exactly as given.
  void SetRawFile(const std::string& text);
  // 0 serves the file; another status answers with it and an error page.
  void SetFailureStatus(int status);
  // Sends only the first bytes of the file, then drops the connection.
  void SetTruncateAt(int bytes);
  int Requests() const { return requests_.load(); }
  std::string File() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::atomic<int> requests_{0};
};

}  // namespace cloudsim::entry
