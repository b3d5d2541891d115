#pragma once
// The heart of the simulator: records every request in the journal, then
// answers it from the scripts and faults of its route, or from the route's
// handler, or with "not implemented".
#include "cloudsim/held_answers.h"
#include "cloudsim/simulator.h"
#include "server/sessions.h"

#include <deque>
#include <map>
#include <mutex>
#include <tuple>

namespace cloudsim {

// What a listener sends back for one request.
struct Outcome {
  Answer answer;
  // Drop the connection after the headers and this many body bytes.
  bool dropConnection = false;
  size_t bytesBeforeClose = 0;
};

class Dispatcher {
 public:
  // A long-running simulator forgets its oldest requests beyond this many.
  static constexpr size_t kJournalLimit = 100000;

  using BaseUrlFn = std::function<std::string(int service)>;

  Dispatcher(const Options& options, World world, BaseUrlFn baseUrl);

  Outcome Handle(Request request);
  Sessions& sessions() { return sessions_; }
  const Options& options() const { return options_; }

  void AddRoute(int service, std::string method, std::string path, Handler handler,
                TokenRule rule);
  void Script(const RouteKey& route, Answer answer, int times);
  void InjectFault(const RouteKey& route, Fault fault);
  void ClearScripts();
  // Ends every held answer, now and (while `closing`) for good.
  void ReleaseHeld(bool closing = false);

  std::vector<JournalEntry> Journal() const;
  void ClearJournal();

  World WorldCopy() const;
  void EditWorld(const std::function<void(World&)>& edit);
  std::string SignIn(std::string_view account);
  void ExpireTokens();
  bool TokenLive(const std::string& token);

 private:
  struct Route {
    Handler handler;
    TokenRule rule = TokenRule::Required;
  };
  struct Scripted {
    RouteKey key;
    Answer answer;
    int remaining = -1;
  };
  struct Injected {
    RouteKey key;
    Fault fault;
    int remaining = -1;
  };
  // The scripts and faults that one request draws on.
  struct Plan {
    uint32_t delayMs = 0;
    uint64_t arrival = 0;  // the held answers' mark when the request was journaled
    bool hasScript = false;
    Answer script;
    std::vector<Fault> faults;
  };
  using RouteId = std::tuple<int, std::string, std::string>;

  // Journals the request and takes the faults and script it meets, under
  // one lock: requests meet them in the order the journal shows.
  uint64_t Record(const Request& request, Plan* plan);
  void Finish(uint64_t sequence, bool implemented, const std::string& by, int status);
  // Called with mutex_ held.
  Plan TakePlan(const Request& request);
  Answer AnswerFromRoute(const Request& request, bool* implemented);
  // A route whose path ends in '/' serves every path below it (the longest
  // such folder wins); called with mutex_ held.
  std::map<RouteId, Route>::iterator FindFolderRoute(const Request& request);
  Answer RefuseToken(Sessions::Check check) const;
  Answer FaultAnswer(const Fault& fault, const Request& request) const;
  void Transform(const Fault& fault, Answer* answer) const;
  void EncodeForClient(const Request& request, bool forceGzip, Answer* answer) const;
  int64_t NowMs() const;

  const Options options_;
  const BaseUrlFn baseUrl_;
  Sessions sessions_;

  mutable std::mutex worldMutex_;  // held while a handler runs
  World world_;

  mutable std::mutex mutex_;  // routes, scripts, faults, journal
  std::map<RouteId, Route> routes_;
  std::vector<Scripted> scripts_;
  std::vector<Injected> faults_;
  std::deque<JournalEntry> journal_;  // the newest kJournalLimit requests
  uint64_t nextSequence_ = 1;

  HeldAnswers held_;

  friend class CallContext;
};

}  // namespace cloudsim
