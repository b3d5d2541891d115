#include "server/listener.h"

#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "cloudsim/accept_loop.h"
#include "vexor/base/listen_port.h"

namespace cloudsim {

class Listener::Server {
 public:
  explicit Server(std::unique_ptr<httplib::Server> server) : http(std::move(server)) {}
  std::unique_ptr<httplib::Server> http;
  AcceptLoop acceptLoop;  // after the server: it stops first
};

namespace {

// Larger bodies are refused (413) rather than held in memory.
constexpr size_t kMaxBodyBytes = size_t{64} << 20;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

Request Convert(int service, const httplib::Request& in) {
  Request request;
  request.service = service;
  request.method = in.method;
  request.target = in.target;
  request.path = in.path;
  const size_t question = in.target.find('?');
  if (question != std::string::npos) request.rawQuery = in.target.substr(question + 1);
  request.query = ParseQueryText(request.rawQuery);
  for (const auto& [name, value] : in.headers) request.headers.emplace_back(name, value);
  request.body = in.body;
  if (in.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
    request.form = ParseQueryText(in.body);
  }
  return request;
}

void Fill(const Outcome& outcome, httplib::Response& out) {
  const Answer& answer = outcome.answer;
  out.status = answer.status;
  for (const auto& [name, value] : answer.headers) out.set_header(name, value);
  if (!outcome.dropConnection) {
    out.set_content(answer.body, answer.contentType);
    return;
  }
  // Promise the whole body, send only its first bytes, then fail the write:
  // the library drops the connection and the client sees a cut transfer.
  const std::string body = answer.body.empty() ? std::string("{}") : answer.body;
  const size_t sent = std::min(outcome.bytesBeforeClose, body.size() - 1);
  out.set_content_provider(
      body.size(), answer.contentType,
      [body, sent](size_t offset, size_t length, httplib::DataSink& sink) {
        if (offset >= sent) return false;
        sink.write(body.data() + offset, std::min(length, sent - offset));
        return true;
      });
}

}  // namespace

Pairs ParseQueryText(std::string_view text) {
  Pairs pairs;
  while (!text.empty()) {
    const size_t amp = text.find('&');
    const std::string_view item = text.substr(0, amp);
    if (!item.empty()) {
      const size_t eq = item.find('=');
      if (eq == std::string_view::npos) {
        pairs.emplace_back(Decode(item), std::string{});
      } else {
        pairs.emplace_back(Decode(item.substr(0, eq)), Decode(item.substr(eq + 1)));
      }
    }
    if (amp == std::string_view::npos) break;
    text.remove_prefix(amp + 1);
  }
  return pairs;
}

Listener::Listener(int service, const TlsFiles* tls, int workers, DispatchFn dispatch)
    : service_(service),
      tls_(tls != nullptr),
      tlsFiles_(tls ? *tls : TlsFiles{}),
      workers_(std::max(1, workers)),
      dispatch_(std::move(dispatch)) {}

Listener::~Listener() {
  Close();
  ReleasePort();
}

bool Listener::Open(int port, std::string* error) {
  StopServing();
  std::unique_ptr<httplib::Server> http;
  if (tls_) {
    http = std::make_unique<httplib::SSLServer>(tlsFiles_.certFile.c_str(),
                                                tlsFiles_.keyFile.c_str());
  } else {
    http = std::make_unique<httplib::Server>();
  }
  if (!http->is_valid()) {
    if (error) *error = "cannot set up the TLS server of service " + std::to_string(service_);
    return false;
  }
  const int workers = workers_;
  http->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  // One request per connection, as the client makes them; it also keeps
  // Close quick, since no worker waits on an idle connection.
  http->set_keep_alive_max_count(1);
  http->set_read_timeout(2, 0);
  http->set_payload_max_length(kMaxBodyBytes);
  const auto handler = [this](const httplib::Request& in, httplib::Response& out) {
    Fill(dispatch_(Convert(service_, in)), out);
  };
  // A POST reads its body through a content reader: the library's own
  // reading refuses form bodies past 8 KiB, and the client posts forms of
  // about a megabyte (the projection table of a heat-map camera). The
  // payload limit above still holds.
  const auto postHandler = [this](const httplib::Request& in, httplib::Response& out,
                                  const httplib::ContentReader& read) {
    httplib::Request whole = in;
    read([&whole](const char* data, size_t length) {
      whole.body.append(data, length);
      return true;
    });
    Fill(dispatch_(Convert(service_, whole)), out);
  };
  http->Get(".*", handler);
  http->Post(".*", postHandler);
  http->Put(".*", handler);
  http->Patch(".*", handler);
  http->Delete(".*", handler);
  http->Options(".*", handler);
  const int bound = BindLoopback(*http, port, &listening_);
  if (bound <= 0) {
    if (error) *error = "cannot listen on 127.0.0.1:" + std::to_string(port);
    return false;
  }
  port_ = bound;
  ReleasePort();
  server_ = std::make_unique<Server>(std::move(http));
  httplib::Server* raw = server_->http.get();
  server_->acceptLoop.Start(*raw);
  return true;
}

void Listener::Close() {
  StopServing();
  ReleasePort();
}

void Listener::Refuse() {
  // The port is held before the serving socket lets it go: a port let go is
  // free for any program's listener at once, and the service would then
  // answer again as that program.
  if (heldPort_ < 0 && server_) {
    const int on = 1;
    setsockopt(listening_, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    heldPort_ = vexbase::HoldLoopbackPort(port_);
  }
  StopServing();
  if (heldPort_ < 0) heldPort_ = vexbase::HoldLoopbackPort(port_);
}

void Listener::StopServing() {
  if (!server_) return;
  server_->acceptLoop.Stop();
  server_.reset();
  listening_ = -1;
}

void Listener::ReleasePort() {
  if (heldPort_ >= 0) close(heldPort_);
  heldPort_ = -1;
}

}  // namespace cloudsim
