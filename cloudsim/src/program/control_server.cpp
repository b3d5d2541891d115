/*
 * Opens an HTTP endpoint on loopback through which a caller steers the running simulator and reads
 * its journal. The POST commands share one wrapper that reads the body, wants a JSON object and
 * turns an exception into a 400. Commands for the stream, push and record servers go to callbacks
 * given at construction; the routes that need an unset one answer 404, while /release and /clear
 * pass over it. A shutdown command only raises a flag for WaitForShutdown, and closing is left to
 * the owner.
 */
#include "program/control_server.h"

#include "cloudsim/accept_loop.h"
#include "cloudsim/simulator.h"
#include "server/json_util.h"

#include <httplib.h>

#include <chrono>
#include <thread>
#include <utility>

namespace cloudsim {

// Exists only while the endpoint is open: with no Server, Port gives 0, Url an empty string and
// Close does nothing.
class ControlServer::Server {
 public:
  httplib::Server http;
  AcceptLoop acceptLoop;  // after the server: it stops first
  int port = 0;
};

namespace {

// A list of two-element lists and not an object, so the order and repeated names survive:
// [["a","1"],["a","2"]].
Json::Value PairsToJson(const Pairs& pairs) {
  Json::Value list(Json::arrayValue);
  for (const auto& [name, value] : pairs) {
    Json::Value pair(Json::arrayValue);
    pair.append(name);
    pair.append(value);
    list.append(pair);
  }
  return list;
}

Json::Value EntryToJson(const JournalEntry& entry) {
  Json::Value e(Json::objectValue);
  e["sequence"] = static_cast<Json::UInt64>(entry.sequence);
  e["service"] = entry.request.service;
  e["method"] = entry.request.method;
  e["target"] = entry.request.target;
  e["path"] = entry.request.path;
  e["query"] = PairsToJson(entry.request.query);
  e["headers"] = PairsToJson(entry.request.headers);
  e["body"] = entry.request.body;
  e["implemented"] = entry.implemented;
  e["answered_by"] = entry.answeredBy;
  e["status"] = entry.answerStatus;
  return e;
}

// A missing service means kDomainService, and a missing method or path becomes empty. A field that
// JsonCpp cannot convert throws, which withCommand answers with a 400.
RouteKey KeyOf(const Json::Value& command) {
  return RouteKey{command.get("service", kDomainService).asInt(),
                  command.get("method", "").asString(), command.get("path", "").asString()};
}

// False for an unknown kind, with `fault` untouched.
bool FaultOf(const Json::Value& c, Fault* fault) {
  static const std::pair<const char*, Fault::Kind> kKinds[] = {
      {"delay", Fault::Kind::Delay},        {"refuse", Fault::Kind::Refuse},
      {"close", Fault::Kind::Close},        {"html404", Fault::Kind::Html404},
      {"non-json", Fault::Kind::NonJson},   {"service-code", Fault::Kind::ServiceCode},
      {"wrong-json-type", Fault::Kind::WrongJsonType}, {"gzip", Fault::Kind::Gzip},
      {"redirect", Fault::Kind::Redirect},
  };
  const std::string kind = c.get("kind", "").asString();
  for (const auto& [name, value] : kKinds) {
    if (kind != name) continue;
    // The remaining fields are read whatever the kind, each with a default: a redirect that names
    // only its location gets status 302 and times -1.
    fault->kind = value;
    fault->delayMs = c.get("delay_ms", 0).asUInt();
    fault->bytesBeforeClose = c.get("bytes", 0).asUInt();
    fault->serviceCode = c.get("code", 0).asInt();
    fault->message = c.get("msg", "").asString();
    // Keeps a missing `data`, which gives an empty string, apart from one given as null, which is
    // still turned into text.
    fault->dataJson = c.isMember("data") ? CompactJson(c["data"]) : std::string{};
    fault->jsonPath = c.get("json_path", "data").asString();
    fault->location = c.get("location", "").asString();
    fault->redirectStatus = c.get("status", 302).asInt();
    fault->times = c.get("times", -1).asInt();
    return true;
  }
  return false;
}

// A pace beyond any camera's rate.
constexpr unsigned kMostPicturesPerSecond = 100000;

// The longest a record query is held (a test releases it long before).
constexpr unsigned kLongestHoldMs = 600000;

// A command's body, read only when the request announces one: a POST with
// neither a length nor chunks (as `curl -X POST` sends) carries none, and
// reading it to the connection's end would wait for the client, which
// waits for the answer.
bool ReadBody(const httplib::Request& in, const httplib::ContentReader& read, std::string* body) {
  if (!in.has_header("Content-Length") && !in.has_header("Transfer-Encoding")) return true;
  // Called for each piece as it arrives; returning true asks for the next one.
  return read([body](const char* data, size_t size) {
    body->append(data, size);
    return true;
  });
}

// Success carries JSON and any other status a plain sentence, so `text` must already be JSON when
// the status is 200.
void Reply(httplib::Response& out, int status, const std::string& text) {
  out.status = status;
  out.set_content(text, status == 200 ? "application/json; charset=utf-8" : "text/plain");
}

}  // namespace

// Only a reference to the simulator is kept, so it has to outlive this object.
ControlServer::ControlServer(Simulator& simulator, StreamServerSwitch streams, PushServerSwitch pushes,
                             RecordServerSwitch records)
    : simulator_(simulator), streams_(std::move(streams)), pushes_(std::move(pushes)), records_(std::move(records)) {}

ControlServer::~ControlServer() { Close(); }

// The routes are set up before the port is bound, so the first request already finds them. On
// failure the server is dropped again, and `error` may be null.
bool ControlServer::Open(std::string* error, int port) {
  server_ = std::make_unique<Server>();
  httplib::Server& http = server_->http;
  // Two workers, so one slow command does not keep a second from being answered. The library takes
  // ownership of the pool.
  http.new_task_queue = [] { return new httplib::ThreadPool(2); };
  // One request to a connection: a client that kept its connection open would otherwise occupy one
  // of the two workers.
  http.set_keep_alive_max_count(1);
  // Wraps an action into a handler; the action is copied in, since the handler outlives this call.
  // It runs only with a parsed object.
  const auto withCommand = [](auto action) {
    return [action](const httplib::Request& in, httplib::Response& out, const httplib::ContentReader& read) {
      std::string body;
      if (!ReadBody(in, read, &body)) return Reply(out, 400, "the body could not be read\n");
      Json::Value command;
      // No body counts as {}, so commands without arguments can be posted bare.
      if (!ParseJson(body.empty() ? "{}" : body, &command) || !command.isObject()) {
        return Reply(out, 400, "the body is not a JSON object\n");
      }
      // Catches above all the JsonCpp conversions in the actions, such as a text where asInt wants
      // a number, and puts the reason into the answer.
      try {
        action(command, out);
      } catch (const std::exception& e) {
        Reply(out, 400, std::string("bad command: ") + e.what() + "\n");
      }
    };
  };
  http.Get("/journal", [this](const httplib::Request&, httplib::Response& out) {
    Json::Value list(Json::arrayValue);
    for (const JournalEntry& entry : simulator_.Journal()) list.append(EntryToJson(entry));
    Reply(out, 200, CompactJson(list));
  });
  http.Post("/journal/clear", withCommand([this](const Json::Value&, httplib::Response& out) {
    simulator_.ClearJournal();
    Reply(out, 200, "{}");
  }));
  http.Post("/script", withCommand([this](const Json::Value& c, httplib::Response& out) {
    Answer answer;
    answer.status = c.get("status", 200).asInt();
    // Without a content_type the answer keeps the default that Answer itself sets.
    answer.contentType = c.get("content_type", answer.contentType).asString();
    answer.body = c.get("body", "").asString();
    simulator_.Script(KeyOf(c), answer, c.get("times", -1).asInt());
    Reply(out, 200, "{}");
  }));
  http.Post("/fault", withCommand([this](const Json::Value& c, httplib::Response& out) {
    Fault fault;
    // Refused before the simulator is touched, so an unknown kind leaves the faults in force as
    // they were.
    if (!FaultOf(c, &fault)) return Reply(out, 400, "unknown fault kind\n");
    simulator_.InjectFault(KeyOf(c), fault);
    Reply(out, 200, "{}");
  }));
  // Lets go both what the simulator holds back and the queries held by the record server, if there
  // is one.
  http.Post("/release", withCommand([this](const Json::Value&, httplib::Response& out) {
    simulator_.ReleaseHeld();
    if (records_.release) records_.release();
    Reply(out, 200, "{}");
  }));
  http.Post("/clear", withCommand([this](const Json::Value&, httplib::Response& out) {
    simulator_.ClearScripts();
    // The hold is set to zero before the release; the other way round, a query coming in between
    // would still meet the old hold.
    if (records_.hold) records_.hold(0, 0);
    if (records_.release) records_.release();
    Reply(out, 200, "{}");
  }));
  http.Post("/expire_tokens", withCommand([this](const Json::Value&, httplib::Response& out) {
    simulator_.ExpireTokens();
    Reply(out, 200, "{}");
  }));
  // A token for an account, as its sign-in would issue (a start of the
  // client by URL protocol carries one), with the business and its domain.
  http.Post("/sign_in", withCommand([this](const Json::Value& c, httplib::Response& out) {
    // An empty token is how the simulator says that it has no such account.
    const std::string token = simulator_.SignIn(c.get("account", "").asString());
    if (token.empty()) return Reply(out, 404, "no such account\n");
    const World world = simulator_.WorldCopy();
    Json::Value answer(Json::objectValue);
    answer["token"] = token;
    answer["business"] = world.business.name;
    answer["domain"] = world.business.domain;
    Reply(out, 200, CompactJson(answer));
  }));
  http.Post("/stream/stop", withCommand([this](const Json::Value& c, httplib::Response& out) {
    const Json::Value& server = c["server"];
    // A missing `server` reads as null, which is not an unsigned number, so it ends in the same
    // 404 as an unknown one. The callback is reached only with a valid number.
    if (!streams_.stop || !server.isUInt() || !streams_.stop(server.asUInt())) {
      return Reply(out, 404, "no such stream server\n");
    }
    Reply(out, 200, "{}");
  }));
  http.Post("/stream/start", withCommand([this](const Json::Value& c, httplib::Response& out) {
    const Json::Value& server = c["server"];
    // Stands when there is no callback or no usable number; otherwise `start` can put its own
    // reason in its place.
    std::string reason = "no such stream server";
    if (!streams_.start || !server.isUInt() || !streams_.start(server.asUInt(), &reason)) {
      return Reply(out, 404, reason + "\n");
    }
    Reply(out, 200, "{}");
  }));
  http.Post("/stream/fault", withCommand([this](const Json::Value& c, httplib::Response& out) {
    const Json::Value& server = c["server"];
    if (!streams_.fault || !server.isUInt()) return Reply(out, 404, "no such stream server\n");
    // get returns a copy, whose life this reference extends to the end of the handler.
    const Json::Value& atFrame = c.get("at_frame", 0);
    if (!atFrame.isUInt()) return Reply(out, 400, "at_frame is not a frame count\n");
    const Json::Value& connection = c.get("connection", 0);
    if (!connection.isInt() || connection.asInt() < 0) return Reply(out, 400, "connection is not a connection number\n");
    std::string reason;
    if (!streams_.fault(server.asUInt(), c.get("kind", "").asString(), atFrame.asUInt(), connection.asInt(), &reason)) {
      // The status follows from how the reason begins: "no stream server" or "no connection" gives
      // 404, anything else 400. The callback's wording is therefore part of the interface and
      // cannot be changed on its own.
      const bool missing = reason.rfind("no stream server", 0) == 0 || reason.rfind("no connection", 0) == 0;
      return Reply(out, missing ? 404 : 400, reason + "\n");
    }
    Reply(out, 200, "{}");
  }));
  http.Post("/stream/sessions", withCommand([this](const Json::Value& c, httplib::Response& out) {
    const Json::Value& server = c["server"];
    // Null stands for an unknown server; a server without sessions gives an empty list, which is
    // not null and is answered with 200.
    Json::Value sessions = streams_.sessions && server.isUInt() ? streams_.sessions(server.asUInt()) : Json::Value();
    if (sessions.isNull()) return Reply(out, 404, "no such stream server\n");
    Json::Value answer(Json::objectValue);
    answer["sessions"] = std::move(sessions);
    Reply(out, 200, CompactJson(answer));
  }));
  http.Post("/stream/logins", withCommand([this](const Json::Value& c, httplib::Response& out) {
    const Json::Value& server = c["server"];
    // -1 marks an unknown server, since 0 is a valid count of logins.
    const int logins = streams_.logins && server.isUInt() ? streams_.logins(server.asUInt()) : -1;
    if (logins < 0) return Reply(out, 404, "no such stream server\n");
    Json::Value answer(Json::objectValue);
    answer["logins"] = logins;
    Reply(out, 200, CompactJson(answer));
  }));
  http.Post("/push", withCommand([this](const Json::Value& c, httplib::Response& out) {
    // The message is checked before the callback, so a bad command gets its 400 even where no push
    // server exists.
    if (!c["message"].isObject()) return Reply(out, 400, "the command has no message object\n");
    if (!pushes_.push) return Reply(out, 404, "no push-message server\n");
    Json::Value reached(Json::objectValue);
    // The answer hands back what `push` returned for this message.
    reached["reached"] = pushes_.push(CompactJson(c["message"]));
    Reply(out, 200, CompactJson(reached));
  }));
  http.Post("/push/drop", withCommand([this](const Json::Value&, httplib::Response& out) {
    if (!pushes_.drop) return Reply(out, 404, "no push-message server\n");
    Json::Value dropped(Json::objectValue);
    dropped["dropped"] = pushes_.drop();
    Reply(out, 200, CompactJson(dropped));
  }));
  http.Post("/record/pace", withCommand([this](const Json::Value& c, httplib::Response& out) {
    const Json::Value& pace = c["pictures_per_second"];
    // isUInt already refuses negative numbers and fractions; 0 passes. The upper bound also keeps
    // the value within int for the cast below.
    if (!pace.isUInt() || pace.asUInt() > kMostPicturesPerSecond) {
      return Reply(out, 400, "pictures_per_second is not a count of pictures a second\n");
    }
    if (!records_.pace) return Reply(out, 404, "no record server\n");
    records_.pace(static_cast<int>(pace.asUInt()));
    Reply(out, 200, "{}");
  }));
  http.Post("/record/stop", withCommand([this](const Json::Value&, httplib::Response& out) {
    if (!records_.stop) return Reply(out, 404, "no record server\n");
    Json::Value ended(Json::objectValue);
    // The answer hands back what `stop` returned.
    ended["ended"] = records_.stop();
    Reply(out, 200, CompactJson(ended));
  }));
  http.Post("/record/start", withCommand([this](const Json::Value&, httplib::Response& out) {
    if (!records_.start) return Reply(out, 404, "no record server\n");
    records_.start();
    Reply(out, 200, "{}");
  }));
  http.Post("/record/hold", withCommand([this](const Json::Value& c, httplib::Response& out) {
    const Json::Value& ms = c["delay_ms"];
    // Accepts 0 to 600000 milliseconds; a missing delay_ms is null and refused, so it has no
    // default.
    if (!ms.isUInt() || ms.asUInt() > kLongestHoldMs) return Reply(out, 400, "delay_ms is not a hold in milliseconds\n");
    const Json::Value& times = c.get("times", -1);
    // -1, the default, is the only negative number let through.
    if (!times.isInt() || times.asInt() < -1) return Reply(out, 400, "times is not a count of queries\n");
    if (!records_.hold) return Reply(out, 404, "no record server\n");
    records_.hold(ms.asUInt(), times.asInt());
    Reply(out, 200, "{}");
  }));
  http.Post("/shutdown", withCommand([this](const Json::Value&, httplib::Response& out) {
    {
      // The flag changes under the mutex, so a waiter cannot test it, miss the notification and
      // then sleep on. Close must not be called here: it would destroy the server whose worker is
      // running this handler.
      std::lock_guard lock(mutex_);
      shutdown_ = true;
    }
    shutdownAsked_.notify_all();
    Reply(out, 200, "{}");
  }));
  server_->port = BindLoopback(http, port);
  if (server_->port <= 0) {
    if (error) *error = "cannot open the control endpoint";
    server_.reset();
    return false;
  }
  // Comes last, once the routes and the port are in place.
  server_->acceptLoop.Start(http);
  return true;
}

// The accept loop is stopped before the server is destroyed, as it works on that server. A second
// call finds no server and returns.
void ControlServer::Close() {
  if (!server_) return;
  server_->acceptLoop.Stop();
  server_.reset();
}

int ControlServer::Port() const { return server_ ? server_->port : 0; }

std::string ControlServer::Url() const {
  return server_ ? "http://127.0.0.1:" + std::to_string(server_->port) : std::string{};
}

// True once a shutdown was asked for, false when the time runs out. The predicate covers a request
// made before the call as well as stray wake-ups, and since the flag is not cleared here, later
// calls return true at once.
bool ControlServer::WaitForShutdown(int timeoutMs) {
  std::unique_lock lock(mutex_);
  return shutdownAsked_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [this] { return shutdown_; });
}

}  // namespace cloudsim
