// The policy against a one-answer HTTP server on loopback: allowed schemes
// pass, every other scheme is refused before any byte moves, on the first
// request and on a redirect.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "vexor/curltls/tls_policy.h"

namespace {

// Accepts one connection, reads its request head and sends `answer`.
class OneAnswerServer {
 public:
  explicit OneAnswerServer(std::string answer) : answer_(std::move(answer)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is still 0 here, so bind picks a free port and getsockname writes the chosen one
    // back into `address`. Listening starts before the thread does, so a client may connect before
    // accept is reached.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    worker_ = std::thread([this] { Serve(); });
  }
  ~OneAnswerServer() {
    // Wakes a Serve still blocked in accept, as when no client ever connected, so that join can
    // return. The descriptor is closed only once the thread has stopped using it.
    shutdown(listener_, SHUT_RDWR);
    if (worker_.joinable()) worker_.join();
    close(listener_);
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  void Serve() {
    const int peer = accept(listener_, nullptr, nullptr);
    if (peer < 0) return;
    std::string head;
    char chunk[512];
    // The head ends at its first blank line and may arrive in pieces; searching all the text
    // gathered so far also finds an end split across two reads.
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = recv(peer, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      head.append(chunk, static_cast<size_t>(got));
    }
    // MSG_NOSIGNAL turns a client that has already hung up into a failed send instead of a SIGPIPE
    // that would end the test process.
    send(peer, answer_.data(), answer_.size(), MSG_NOSIGNAL);
    close(peer);
  }

  std::string answer_;
  int listener_ = -1;
  int port_ = 0;
  std::thread worker_;
};

// Write callback for libcurl: `body` is the string set as CURLOPT_WRITEDATA, and returning a count
// other than the bytes handed over would abort the transfer.
size_t Keep(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

struct Transfer {
  CURLcode result = CURLE_OK;
  std::string body;
};

// Runs one blocking transfer on a fresh handle, which gets the policy before its own options. The
// empty CA path leaves the trust anchors at libcurl's default.
Transfer Fetch(const std::string& url, bool followRedirects) {
  Transfer transfer;
  CURL* handle = curl_easy_init();
  EXPECT_TRUE(vexcurltls::ApplyTlsPolicy(handle, ""));
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, 10000L);
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Keep);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer.body);
  transfer.result = curl_easy_perform(handle);
  curl_easy_cleanup(handle);
  return transfer;
}

TEST(CurlTlsPolicy, HttpPassesAndTheBodyArrives) {
  OneAnswerServer server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
  const Transfer transfer = Fetch(server.Url(), false);
  EXPECT_EQ(transfer.result, CURLE_OK);
  EXPECT_EQ(transfer.body, "hello");
}

TEST(CurlTlsPolicy, OtherSchemesAreRefusedFirstHandAndOnRedirect) {
  for (const std::string target : {"file:///etc/hostname", "ftp://127.0.0.1:9/list", "dict://127.0.0.1:9/"}) {
    const Transfer direct = Fetch(target, true);
    // The exact code matters: a connection or file error would mean that the scheme had been let
    // through.
    EXPECT_EQ(direct.result, CURLE_UNSUPPORTED_PROTOCOL) << target;
    EXPECT_TRUE(direct.body.empty()) << target;

    OneAnswerServer server("HTTP/1.1 302 Found\r\nLocation: " + target +
                           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // The first hop is plain http and is allowed, so this refusal can only come from the limit on
    // redirects.
    const Transfer redirected = Fetch(server.Url(), true);
    EXPECT_EQ(redirected.result, CURLE_UNSUPPORTED_PROTOCOL) << target;
    EXPECT_TRUE(redirected.body.empty()) << target;
  }
}

TEST(CurlTlsPolicy, NoHandleTakesNoPolicy) { EXPECT_FALSE(vexcurltls::ApplyTlsPolicy(nullptr, "/etc/ssl/ca.pem")); }

}  // namespace
