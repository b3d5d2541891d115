/*
 * Takes each request from arrival to the answer the client gets. Handle records it and draws its
 * faults and script, waits out any delay, picks the answer from a fault, a script or a route in
 * that order, then alters, compresses and journals it. Two locks split the state: mutex_ guards
 * routes, scripts, faults and the journal, while worldMutex_ guards the world and is held while a
 * handler runs. No method here holds both at once.
 */
#include "server/dispatcher.h"

#include "server/gzip.h"
#include "server/json_util.h"
#include "server/service_codes.h"

#include <vexor/base/clock.h>

namespace cloudsim {

// What a handler sees of the dispatcher during one call. It takes no lock itself: AnswerFromRoute
// already holds worldMutex_, so world() may be changed here, but the reference must not outlive
// the call. A handler must not go through SignIn or EditWorld, which would lock that mutex again.
class CallContext final : public RouteContext {
 public:
  CallContext(Dispatcher& dispatcher, const Account* account, std::string token)
      : dispatcher_(dispatcher), account_(account), token_(std::move(token)) {}

  World& world() override { return dispatcher_.world_; }
  const Account* account() const override { return account_; }
  const std::string& token() const override { return token_; }
  const Options& options() const override { return dispatcher_.options_; }
  std::string BaseUrl(int service) const override { return dispatcher_.baseUrl_(service); }
  std::string IssueToken(const Account& account) override {
    return dispatcher_.sessions_.Issue(account.account, dispatcher_.NowMs());
  }
  void EndSession(const std::string& token) override { dispatcher_.sessions_.End(token); }
  // Wall-clock time for dates in answers. Sessions use NowMs, the monotonic clock, so the two
  // values must not be compared.
  int64_t NowSeconds() const override { return vexbase::Clock().WallTimeMs() / 1000; }

 private:
  Dispatcher& dispatcher_;
  const Account* account_;
  std::string token_;
};

namespace {

// Used for scripts and faults. An empty method matches every method, but the path must be equal:
// folders and "*" work only for routes.
bool Matches(const RouteKey& key, const Request& request) {
  return key.service == request.service && key.path == request.path &&
         (key.method.empty() || key.method == request.method);
}

// Whether the HTTP library compresses this answer by itself for a client
// that accepts gzip; such an answer must not be compressed here as well.
bool LibraryCompresses(const std::string& contentType) {
  // Text types match by prefix, so "text/html; charset=utf-8" counts. The others must match
  // exactly, so "application/json" with a charset after it does not.
  return (contentType.rfind("text/", 0) == 0 && contentType != "text/event-stream") ||
         contentType == "image/svg+xml" || contentType == "application/javascript" ||
         contentType == "application/json" || contentType == "application/xml" ||
         contentType == "application/xhtml+xml";
}

const char* KindName(Fault::Kind kind) {
  switch (kind) {
    case Fault::Kind::Delay: return "delay";
    case Fault::Kind::Refuse: return "refuse";
    case Fault::Kind::Close: return "close";
    case Fault::Kind::Html404: return "html404";
    case Fault::Kind::NonJson: return "non-json";
    case Fault::Kind::ServiceCode: return "service-code";
    case Fault::Kind::WrongJsonType: return "wrong-json-type";
    case Fault::Kind::Gzip: return "gzip";
    case Fault::Kind::Redirect: return "redirect";
  }
  return "?";
}

// Kinds that decide the answer or cut it off, so that only one of them can apply to a request.
// Handle applies WrongJsonType and Gzip on top of whichever answer was chosen.
bool Answers(Fault::Kind kind) {
  return kind == Fault::Kind::Close || kind == Fault::Kind::Html404 ||
         kind == Fault::Kind::NonJson || kind == Fault::Kind::ServiceCode ||
         kind == Fault::Kind::Redirect;
}

}  // namespace

Dispatcher::Dispatcher(const Options& options, World world, BaseUrlFn baseUrl)
    : options_(options),
      baseUrl_(std::move(baseUrl)),
      sessions_(int64_t{options.tokenLifetimeSeconds} * 1000, options.maxLoginFailures,
                int64_t{options.lockSeconds} * 1000),
      world_(std::move(world)) {
  if (!options.sessionsFile.empty()) sessions_.KeepIn(options.sessionsFile, NowMs());
}

int64_t Dispatcher::NowMs() const {
  return static_cast<int64_t>(vexbase::Clock().MonotonicMs());
}

Outcome Dispatcher::Handle(Request request) {
  Plan plan;
  const uint64_t sequence = Record(request, &plan);
  // Waits with no lock held, so other requests go on meanwhile. The route runs after the wait and
  // sees the world as it is then.
  held_.Hold(plan.arrival, plan.delayMs);

  Outcome outcome;
  bool implemented = true;
  std::string by;
  const Fault* answering = nullptr;
  // The first one injected wins. Later ones do not apply to this request, though TakePlan has
  // already counted them as used.
  for (const Fault& fault : plan.faults) {
    if (Answers(fault.kind)) {
      answering = &fault;
      break;
    }
  }
  // Close does not replace the answer. The script or route still runs, with its effects on the
  // world, and the connection is dropped afterwards.
  if (answering && answering->kind != Fault::Kind::Close) {
    outcome.answer = FaultAnswer(*answering, request);
    by = std::string("fault:") + KindName(answering->kind);
  } else if (plan.hasScript) {
    outcome.answer = std::move(plan.script);
    by = "script";
  } else {
    outcome.answer = AnswerFromRoute(request, &implemented);
    by = implemented ? "route" : "none";
  }
  bool forceGzip = false;
  // Must run before EncodeForClient, because Transform needs the body as plain JSON.
  for (const Fault& fault : plan.faults) {
    if (fault.kind == Fault::Kind::WrongJsonType) {
      Transform(fault, &outcome.answer);
      by += "+fault:wrong-json-type";
    } else if (fault.kind == Fault::Kind::Gzip) {
      forceGzip = true;
      by += "+fault:gzip";
    }
  }
  if (answering && answering->kind == Fault::Kind::Close) {
    outcome.dropConnection = true;
    outcome.bytesBeforeClose = answering->bytesBeforeClose;
    by += "+fault:close";
  }
  EncodeForClient(request, forceGzip, &outcome.answer);
  Finish(sequence, implemented, by, outcome.answer.status);
  return outcome;
}

// The plan and the journal entry are made under one lock, so two requests at once cannot both take
// the last use of a fault, and journal order is the order in which uses were taken.
uint64_t Dispatcher::Record(const Request& request, Plan* plan) {
  std::lock_guard lock(mutex_);
  *plan = TakePlan(request);
  // A release made once the request shows in the journal ends its hold.
  plan->arrival = held_.Arrival();
  JournalEntry entry;
  entry.sequence = nextSequence_++;
  entry.request = request;
  entry.answeredBy = "pending";
  journal_.push_back(std::move(entry));
  if (journal_.size() > kJournalLimit) journal_.pop_front();
  return journal_.back().sequence;
}

void Dispatcher::Finish(uint64_t sequence, bool implemented, const std::string& by, int status) {
  std::lock_guard lock(mutex_);
  // Searches from the newest entry, where a running request usually is. The entry may be gone,
  // through the journal limit or ClearJournal during a delay; then nothing is written.
  for (auto it = journal_.rbegin(); it != journal_.rend(); ++it) {
    if (it->sequence == sequence) {
      it->implemented = implemented;
      it->answeredBy = by;
      it->answerStatus = status;
      return;
    }
  }
}

// The caller must hold mutex_. A remaining count of 0 is spent, a positive one goes down with each
// match, and a negative one never runs out: 2 serves two requests, -1 serves them all.
Dispatcher::Plan Dispatcher::TakePlan(const Request& request) {
  Plan plan;
  for (Injected& injected : faults_) {
    if (injected.remaining == 0 || !Matches(injected.key, request)) continue;
    if (injected.remaining > 0) --injected.remaining;
    if (injected.fault.kind == Fault::Kind::Delay) {
      // Delays add up, so matching faults of 100 and 200 ms hold the request for 300 ms.
      plan.delayMs += injected.fault.delayMs;
    } else {
      plan.faults.push_back(injected.fault);
    }
  }
  for (Scripted& scripted : scripts_) {
    if (scripted.remaining == 0 || !Matches(scripted.key, request)) continue;
    if (scripted.remaining > 0) --scripted.remaining;
    plan.hasScript = true;
    plan.script = scripted.answer;
    // Only the first live script is used, so scripts for one route queue up: A and B with one use
    // each answer the first and the second request.
    break;
  }
  return plan;
}

void Dispatcher::ReleaseHeld(bool closing) { held_.Release(closing); }

// The caller must hold mutex_. Finds the longest path ending in "/" that begins the request's
// path: for "/a/b/c", "/a/b/" beats "/a/". The request must go beyond the folder, so "/a/" itself
// is no match here.
std::map<Dispatcher::RouteId, Dispatcher::Route>::iterator Dispatcher::FindFolderRoute(const Request& request) {
  auto best = routes_.end();
  for (auto it = routes_.begin(); it != routes_.end(); ++it) {
    const auto& [service, method, path] = it->first;
    if (service != request.service || path.empty() || path.back() != '/') continue;
    if (!method.empty() && method != request.method) continue;
    if (request.path.size() <= path.size() || request.path.compare(0, path.size(), path) != 0) continue;
    if (best == routes_.end() || path.size() > std::get<2>(best->first).size()) best = it;
  }
  return best;
}

// Tries the exact path with the request's method, then with any method, then the longest folder,
// and last the service's "*" routes. The more specific route must come first, or a catch-all would
// hide it.
Answer Dispatcher::AnswerFromRoute(const Request& request, bool* implemented) {
  Route route;
  {
    std::lock_guard lock(mutex_);
    auto it = routes_.find(RouteId{request.service, request.method, request.path});
    if (it == routes_.end()) {
      it = routes_.find(RouteId{request.service, std::string{}, request.path});
    }
    if (it == routes_.end()) it = FindFolderRoute(request);
    if (it == routes_.end()) it = routes_.find(RouteId{request.service, request.method, "*"});
    if (it == routes_.end()) it = routes_.find(RouteId{request.service, std::string{}, "*"});
    if (it == routes_.end()) {
      *implemented = false;
      return Answer::Text(501, "not implemented: " + request.method + " " + request.path +
                                   " on service " + std::string(ServiceShortName(request.service)) +
                                   " (" + std::to_string(request.service) + ")\n");
    }
    // Copied so that mutex_ can be released before the handler runs; AddRoute may replace the
    // entry meanwhile.
    route = it->second;
  }
  *implemented = true;
  // Held over the token check and the handler, so handlers run one at a time and the account
  // pointer stays valid.
  std::lock_guard worldLock(worldMutex_);
  const Account* account = nullptr;
  std::string token;
  if (route.rule == TokenRule::Required) {
    token = request.Value("token");
    std::string name;
    const Sessions::Check check = sessions_.Use(token, NowMs(), &name);
    if (check != Sessions::Check::Ok) return RefuseToken(check);
    account = world_.FindAccount(name);
    // A session can outlive its account when the world is edited; it is then refused like an
    // unknown token.
    if (!account) return RefuseToken(Sessions::Check::Unknown);
  }
  CallContext context(*this, account, token);
  try {
    return route.handler(request, context);
  } catch (const std::exception& e) {
    return Answer::Text(500, std::string("route failed: ") + e.what() + "\n");
  }
}

Answer Dispatcher::RefuseToken(Sessions::Check check) const {
  switch (check) {
    case Sessions::Check::Missing:
      return Answer::Envelope(codes::kTokenMissing, "token is missing", "");
    // A session the service does not hold, or no longer, is one whose
    // token no longer exists: the client signs in again.
    case Sessions::Check::Expired:
    case Sessions::Check::Unknown:
      return Answer::Envelope(codes::kTokenExpired, "token no longer exists", "");
    default:
      return Answer::Envelope(codes::kTokenUnknown, "token is not valid", "");
  }
}

Answer Dispatcher::FaultAnswer(const Fault& fault, const Request& request) const {
  switch (fault.kind) {
    case Fault::Kind::Html404:
      return Answer::Text(404,
                          "<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>"
                          "<body><h1>Not Found</h1><p>The requested URL was not found on this "
                          "server.</p></body></html>\n",
                          "text/html; charset=utf-8");
    case Fault::Kind::NonJson:
      return Answer::Text(200, "Service temporarily unavailable, please try again later.\n");
    case Fault::Kind::ServiceCode:
      // A fault without data sends an empty object.
      return Answer::Envelope(fault.serviceCode, fault.message,
                              fault.dataJson.empty() ? std::string_view("{}") : fault.dataJson);
    case Fault::Kind::Redirect: {
      Answer answer = Answer::Text(fault.redirectStatus, "redirected\n");
      // A location starting with "/" is put behind this service's own base URL; anything else is
      // sent unchanged.
      const bool relative = !fault.location.empty() && fault.location.front() == '/';
      answer.headers.emplace_back(
          "Location", relative ? baseUrl_(request.service) + fault.location : fault.location);
      return answer;
    }
    default:
      return Answer::Text(500, "fault without an answer\n");
  }
}

// A body that is not JSON, or a path where ChangeTypeAt reports no change, leaves the answer byte
// for byte as it was.
void Dispatcher::Transform(const Fault& fault, Answer* answer) const {
  Json::Value root;
  if (!ParseJson(answer->body, &root)) return;
  if (ChangeTypeAt(&root, fault.jsonPath)) answer->body = CompactJson(root);
}

// Compresses when the client accepts gzip or a fault forces it, except where the library will do
// so itself. With gzip accepted, "application/octet-stream" is compressed here and "text/plain" is
// left to the library. Without it, only a forced answer is compressed.
void Dispatcher::EncodeForClient(const Request& request, bool forceGzip, Answer* answer) const {
  if (answer->body.empty()) return;
  const bool accepted = request.Header("Accept-Encoding").find("gzip") != std::string::npos;
  if (accepted && LibraryCompresses(answer->contentType)) return;
  if (!accepted && !forceGzip) return;
  answer->body = GzipEncode(answer->body);
  answer->headers.emplace_back("Content-Encoding", "gzip");
}

void Dispatcher::AddRoute(int service, std::string method, std::string path, Handler handler,
                          TokenRule rule) {
  std::lock_guard lock(mutex_);
  // Adding the same service, method and path again replaces the earlier route.
  routes_[RouteId{service, std::move(method), std::move(path)}] = Route{std::move(handler), rule};
}

void Dispatcher::Script(const RouteKey& route, Answer answer, int times) {
  std::lock_guard lock(mutex_);
  scripts_.push_back(Scripted{route, std::move(answer), times});
}

void Dispatcher::InjectFault(const RouteKey& route, Fault fault) {
  std::lock_guard lock(mutex_);
  // Read before the fault is moved from in the next line.
  const int times = fault.times;
  faults_.push_back(Injected{route, std::move(fault), times});
}

void Dispatcher::ClearScripts() {
  {
    std::lock_guard lock(mutex_);
    scripts_.clear();
    faults_.clear();
  }
  // Lets requests still held by a delay go on, after mutex_ is free again.
  ReleaseHeld();
}

std::vector<JournalEntry> Dispatcher::Journal() const {
  std::lock_guard lock(mutex_);
  return {journal_.begin(), journal_.end()};
}

void Dispatcher::ClearJournal() {
  std::lock_guard lock(mutex_);
  journal_.clear();
}

World Dispatcher::WorldCopy() const {
  std::lock_guard lock(worldMutex_);
  return world_;
}

void Dispatcher::EditWorld(const std::function<void(World&)>& edit) {
  std::lock_guard lock(worldMutex_);
  // Runs under the lock that handlers use, so a route never sees half an edit. The callback must
  // not call WorldCopy, SignIn or EditWorld, which take the same lock.
  edit(world_);
}

// Issues a token without asking for a password; an unknown account gives an empty string.
std::string Dispatcher::SignIn(std::string_view account) {
  std::lock_guard lock(worldMutex_);
  const Account* found = world_.FindAccount(account);
  return found ? sessions_.Issue(found->account, NowMs()) : std::string{};
}

void Dispatcher::ExpireTokens() { sessions_.ExpireAll(); }

// Asks through the same Use call as a routed request, so both judge a token alike.
bool Dispatcher::TokenLive(const std::string& token) {
  std::string account;
  return sessions_.Use(token, NowMs(), &account) == Sessions::Check::Ok;
}

}  // namespace cloudsim
