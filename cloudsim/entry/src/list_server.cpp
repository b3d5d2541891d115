/*
 * Builds the list JSON and serves its encoded form over HTTP. The setters only store the file
 * text, failure status and cut-off point under the mutex; the handler that Start registers copies
 * all three for each request and chooses between an error page, a shortened body and the whole
 * file. A setter therefore takes effect from the next request, while the server keeps running.
 */
#include "cloudsim/entry/list_server.h"

#include <httplib.h>
#include <json/json.h>

#include "cloudsim/accept_loop.h"
#include "cloudsim/entry/list_cipher.h"

namespace cloudsim::entry {

std::string ListJson(const std::vector<std::vector<ListEntry>>& groups, const std::string& version, int groupNum) {
  Json::Value root;
  root["version"] = version;
  root["date"] = "2024-05-01";
  // A negative argument means the real number of groups; any other value is written as given, even
  // if it disagrees with the list.
  root["group_num"] = groupNum < 0 ? static_cast<int>(groups.size()) : groupNum;
  Json::Value list(Json::arrayValue);
  for (const auto& group : groups) {
    Json::Value config(Json::arrayValue);
    for (const ListEntry& entry : group) {
      Json::Value item;
      // An empty ip or domain leaves its key out of the entry, whereas the port is always written,
      // even when it is 0.
      if (!entry.ip.empty()) item["ip"] = entry.ip;
      if (!entry.domain.empty()) item["domain"] = entry.domain;
      item["port"] = entry.port;
      config.append(item);
    }
    Json::Value each;
    each["config"] = config;
    list.append(each);
  }
  root["groups"] = list;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, root);
}

class ListServer::Impl {
 public:
  httplib::Server server;
  AcceptLoop acceptLoop;  // after the server: it stops first
  int port = 0;
  // Guards the three fields below, which a caller may set while a request is being handled.
  mutable std::mutex mutex;
  std::string file;
  int failureStatus = 0;
  int truncateAt = -1;
};

ListServer::ListServer() : impl_(std::make_unique<Impl>()) {}

ListServer::~ListServer() { Stop(); }

bool ListServer::Start(std::string* error, int port) {
  impl_->server.Get(kListPath, [this](const httplib::Request&, httplib::Response& response) {
    // Counted before any decision, so failed and shortened answers count as well.
    requests_ += 1;
    std::string file;
    int status = 0;
    int truncateAt = -1;
    {
      // Copying under the lock lets the response go out without holding it, so a slow client
      // cannot block a setter.
      std::lock_guard<std::mutex> lock(impl_->mutex);
      file = impl_->file;
      status = impl_->failureStatus;
      truncateAt = impl_->truncateAt;
    }
    // The failure status wins when a cut-off is set too.
    if (status != 0) {
      response.status = status;
      response.set_content("<html><body>unavailable</body></html>", "text/html");
      return;
    }
    if (truncateAt >= 0) {
      // Promise the whole file, send a part, then drop the connection.
      response.set_content_provider(file.size(), "application/octet-stream",
                                    [file, truncateAt](size_t offset, size_t, httplib::DataSink& sink) {
                                      // The first call, at offset 0, sends the part. The next
                                      // comes with the offset at the cut-off and returns false,
                                      // which makes httplib drop the connection. A cut-off of 0
                                      // fails at once and sends no body.
                                      if (offset >= static_cast<size_t>(truncateAt)) return false;
                                      sink.write(file.data(), static_cast<size_t>(truncateAt));
                                      return true;
                                    });
      return;
    }
    response.set_content(file, "application/octet-stream");
  });
  impl_->port = BindLoopback(impl_->server, port);
  if (impl_->port <= 0) {
    if (error) *error = "cannot bind the list server";
    return false;
  }
  // Runs only after the handler is registered and the port is bound, so the first client already
  // finds both.
  impl_->acceptLoop.Start(impl_->server);
  return true;
}

void ListServer::Stop() {
  impl_->acceptLoop.Stop();
}

int ListServer::Port() const { return impl_->port; }

std::string ListServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

void ListServer::SetList(const std::string& json, const std::string& key) { SetRawFile(EncodeListFile(json, key)); }

void ListServer::SetRawFile(const std::string& text) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->file = text;
}

void ListServer::SetFailureStatus(int status) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->failureStatus = status;
}

void ListServer::SetTruncateAt(int bytes) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // A negative value turns the cut-off off.
  impl_->truncateAt = bytes;
}

std::string ListServer::File() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->file;
}

}  // namespace cloudsim::entry
