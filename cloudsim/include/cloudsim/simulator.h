#pragma once
// The service simulator: a real local stand-in for the cloud service.
//
// A Simulator listens on 127.0.0.1 only, on ephemeral ports: one listener for
// the domain service and one for every service index (see services.h), so a
// request sent to the wrong service reaches a listener that does not know its
// path and fails visibly. It speaks HTTPS with a throwaway CA made at start
// (or plain http when Options::tls is false).
//
// Every request is recorded in the journal before it is answered. Answers come
// from the endpoint registry, keyed by (service, method, path); a request with
// no route gets a plain-text "not implemented" body (status 501) and is
// flagged in the journal. Tests can replace a route's answer with a scripted
// one or inject faults into it.
//
// All member functions are safe to call from any thread while the simulator
// runs; handlers run on the listeners' worker threads.
#include "cloudsim/services.h"
#include "cloudsim/world.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cloudsim {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One key of the client settings file (INI form).
struct SettingsLine {
  std::string section;
  std::string key;
  std::string value;
};

struct Options {
  // JSON world file; empty gives an empty world (no accounts).
  std::string worldFile;
  // HTTPS with the generated CA; false gives plain http everywhere.
  bool tls = true;
  // Folder for the CA, the server key and the client settings file (and
  // the program's ready file); empty makes a fresh folder under $TMPDIR (removed by the
  // destructor).
  std::string runFolder;
  // The TLS files an earlier start left in the run folder are served again
  // (a new CA and server certificate are made only when they are missing),
  // so clients that trust the earlier CA trust this start too.
  bool reuseTlsMaterial = false;
  // The port of each service's listener by its index (kDomainService,
  // kStorageService, ...); a service not named, or 0, gets an ephemeral one.
  std::map<int, int> servicePorts;
  // Where the issued tokens are kept, so a simulator started again on the
  // same file knows the sessions of the one before; empty: in memory only.
  std::string sessionsFile;
  // The application key the domain list is signed with (32 lower-case hex
  // digits); empty makes a random one at start. It is written into the
  // client settings file, never built into the client.
  std::string appKey;
  // Largest accepted difference between the "rt" of a domain-list request
  // and the simulator's clock (vexbase::Clock()).
  int clockSkewSeconds = 300;
  // A token not used for this long (simulator clock) has expired.
  int tokenLifetimeSeconds = 7200;
  // Wrong passwords in a row before an account is locked, and for how long.
  int maxLoginFailures = 5;
  int lockSeconds = 600;
  // Worker threads per listener.
  int workersPerListener = 4;
  // The folder address (no trailing '/') whose "<device>_<start>.ts" files
  // are the recorded segments the cloud playlist lists, e.g. a media
  // server's; empty lists the simulator's own /video/segment paths.
  std::string recordedSegmentsUrl;
  // The cloud file storage: the operator, password and bucket that the
  // upload configuration hands out and the storage checks signatures
  // against; an empty password is made at random at start. Stored files
  // stay in memory up to this many bytes in all (the oldest go first).
  std::string storageOperator = "sim-operator";
  std::string storagePassword;
  std::string storageBucket = "vexor-sim";
  size_t storageCapacityBytes = size_t{32} << 20;
  // Most rows one page of the positional channel list carries, whatever
  // limit the caller asks for (the service's own page size); 0 keeps the
  // caller's limit. A small world then spans several pages.
  int flashPageRows = 0;
  // The loopback port of a push-message server of its own (a record server
  // of cloudsim/record) that the node list hands out for the push type
  // "10007"; 0: the record server below serves the push type too.
  int pushServerPort = 0;
  // More keys for the client settings file (a section named twice is
  // written once), e.g. the addresses of the device chain.
  std::vector<SettingsLine> clientSettings;
  // The loopback port of the record and push-message server that the
  // discovery service names as the record node; 0: it names none.
  int recordServerPort = 0;
  // The base address the domain list gives the config service (index 18),
  // where the media facade loads the entry list of the device road, e.g.
  // the device chain's entry-list server; empty: the simulator's listener.
  std::string configServiceBaseUrl;
  // The encoded entry-server list (the device chain's list file) that the
  // config service's own listener serves at "/device_status_info.dat", as
  // the service does: the client asks the config service's base address
  // for it. Empty: the path is answered 404.
  std::string entryListFile;
  // Whether the business configuration asks for the watermark on videos and
  // downloads ("is_watermark"); with it, a download is composed only once
  // the client has drawn the account's watermark picture.
  bool businessWatermark = true;
  // Where the pictures and videos of the inspections' details live: false,
  // a host of their own ("https://pics.example/exam/"); true, the
  // simulator's storage ("<storage>/<bucket>/exam/"), where a test puts
  // the files it wants served.
  bool examPicturesInStorage = false;
};

// One received request, as the handlers and the journal see it.
struct Request {
  int service = -1;
  std::string method;
  std::string target;    // raw path and query exactly as sent
  std::string path;      // decoded path, without the query
  std::string rawQuery;  // the text after '?', undecoded ("" when none)
  Pairs query;           // decoded query pairs in their original order
  Pairs headers;         // header names and values (ordered by name)
  std::string body;      // raw body bytes
  Pairs form;            // decoded pairs of a form body, in order

  // The first value of `key`, looked up in the query and then in the form
  // body; nullptr when absent.
  const std::string* Find(std::string_view key) const;
  std::string Value(std::string_view key) const;  // "" when absent
  std::string Header(std::string_view name) const;  // case-insensitive
};

struct Answer {
  int status = 200;
  std::string contentType = "application/json; charset=utf-8";
  Pairs headers;
  std::string body;

  // The service's JSON envelope {"code", "msg", "data"}; `dataJson` is a
  // JSON text put in as it is (empty leaves "data" out).
  static Answer Envelope(int code, std::string_view msg,
                         std::string_view dataJson = "{}");
  static Answer Text(int status, std::string body,
                     std::string contentType = "text/plain; charset=utf-8");
};

struct JournalEntry {
  uint64_t sequence = 0;  // 1, 2, 3 ... in arrival order
  Request request;
  bool implemented = false;  // false: no route and no script answered it
  std::string answeredBy;    // "route", "script", "fault:<kind>", "none"
  int answerStatus = 0;
};

struct RouteKey {
  int service = kDomainService;
  std::string method;  // "GET", "POST" ...; empty matches every method
  std::string path;    // exact decoded path, e.g. "/access/login"
};

// A fault injected into a route. Faults of a route apply in the order they
// were injected: delays first hold the answer, then the first answering
// fault (Close, Html404, NonJson, ServiceCode, Redirect) replaces it, then
// WrongJsonType and Gzip change whatever answer was chosen.
struct Fault {
  enum class Kind {
    Delay,          // hold the answer delayMs (ReleaseHeld ends it early)
    Refuse,         // the route's whole service refuses connections until
                    // ClearScripts ("times" does not apply)
    Close,          // send the headers and bytesBeforeClose body bytes (at
                    // most all but the last), then drop the connection
    Html404,        // status 404 with an HTML page
    NonJson,        // status 200 with a body that is not JSON
    ServiceCode,    // the envelope with serviceCode, message and dataJson
    WrongJsonType,  // the member at jsonPath gets a value of another type
    Gzip,           // the body gzip-encoded, asked for or not
    Redirect,       // redirectStatus with Location: location
  };
  Kind kind = Kind::Delay;
  uint32_t delayMs = 0;
  size_t bytesBeforeClose = 0;
  int serviceCode = 0;
  std::string message;
  std::string dataJson;
  std::string jsonPath = "data";  // members joined by '.'; "" is the root
  std::string location;  // absolute URL, or a path on the same service
  int redirectStatus = 302;
  int times = -1;  // requests it applies to; -1 for every request

  static Fault Delay(uint32_t ms);
  static Fault Refuse();
  static Fault Close(size_t bytesBeforeClose = 0);
  static Fault Html404();
  static Fault NonJson();
  static Fault ServiceCode(int code, std::string message = "",
                           std::string dataJson = "");
  static Fault WrongJsonType(std::string jsonPath = "data");
  static Fault Gzip();
  static Fault Redirect(std::string location, int status = 302);
};

// What a route handler can reach besides its request.
class RouteContext {
 public:
  virtual ~RouteContext() = default;
  // The world, locked for the handler's whole run.
  virtual World& world() = 0;
  // The signed-in account of the request's token (routes with
  // TokenRule::Required only; nullptr otherwise).
  virtual const Account* account() const = 0;
  virtual const std::string& token() const = 0;
  virtual const Options& options() const = 0;
  virtual std::string BaseUrl(int service) const = 0;
  // Issues a session token for `account` (sign-in).
  virtual std::string IssueToken(const Account& account) = 0;
  // Ends the session of `token` (sign-out).
  virtual void EndSession(const std::string& token) = 0;
  // Seconds since 1970 on the simulator's clock.
  virtual int64_t NowSeconds() const = 0;
};

enum class TokenRule {
  None,      // the route carries no token
  Required,  // "token" must name a live session, else the service refuses
};

using Handler = std::function<Answer(const Request&, RouteContext&)>;

class Simulator {
 public:
  explicit Simulator(Options options = {});
  // Serves `world` instead of reading options.worldFile: a program that
  // reads its world once hands the same copy to every part, whose record
  // periods (dated from the moment the world is read) then agree.
  Simulator(Options options, World world);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Loads the world (or takes the one it was given), makes the TLS
  // material, opens every listener and writes the client settings file.
  // False (with the reason in *error) leaves nothing running. Start after
  // Stop begins a fresh run (new journal, sessions, scripts and ports; the
  // same run folder, key and added routes).
  bool Start(std::string* error = nullptr);
  // Closes every listener and joins its threads. Called by the destructor.
  void Stop();
  bool Running() const;

  // Base address ("https://127.0.0.1:<port>") of a service index, of the
  // domain service for kDomainService; "" for an index without a listener.
  std::string BaseUrl(int service) const;
  std::string DomainServiceUrl() const;
  int Port(int service) const;
  // The port of every listening service by its index.
  std::map<int, int> Ports() const;

  const std::string& RunFolder() const;
  std::string CaFile() const;              // "" without TLS
  std::string ClientSettingsFile() const;  // config/service.ini form
  std::string AppKey() const;
  const Options& options() const;

  // Every request so far, oldest first.
  std::vector<JournalEntry> Journal() const;
  // Requests to one service and path, oldest first.
  std::vector<JournalEntry> JournalFor(int service, std::string_view path) const;
  // Requests that no route or script answered.
  std::vector<JournalEntry> Unimplemented() const;
  void ClearJournal();

  // Scripts and faults (set after Start) come before the route's handler.
  // Answers `route` with `answer` instead of its handler, for `times`
  // requests (-1: until cleared). Works for paths without a route too.
  void Script(const RouteKey& route, Answer answer, int times = -1);
  void InjectFault(const RouteKey& route, Fault fault);
  // Ends held (delayed) answers at once.
  void ReleaseHeld();
  // Drops every script and fault; refusing services listen again on their
  // old ports.
  void ClearScripts();

  // Adds or replaces the endpoint (service, method, path); an empty method
  // serves every method, the path "*" every path of the service that has
  // no route of its own. Routes added before Start take effect at Start;
  // they stay for later runs.
  void AddRoute(int service, std::string method, std::string path,
                Handler handler, TokenRule rule = TokenRule::Required);

  // A copy of the world, and a way to change it, both under its lock.
  World WorldCopy() const;
  void EditWorld(const std::function<void(World&)>& edit);

  // Signs `account` in without a request (for tests that need a token);
  // "" when the account is unknown.
  std::string SignIn(std::string_view account);
  // Makes every issued token expired (the next use is refused as expired).
  void ExpireTokens();
  // Whether `token` names a live session; a live one counts as used (the
  // servers beside the web services check their logins with it).
  bool TokenLive(const std::string& token);

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace cloudsim
