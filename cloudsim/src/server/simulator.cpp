/*
 * Runs the simulated services: one listener for each service takes requests and passes them to a
 * shared dispatcher, which holds the world, routes, scripts and journal. Start prepares the world,
 * keys, run folder and TLS files before it builds the dispatcher, and opens listeners last,
 * because a request can arrive as soon as one is open. Stop closes the listeners but keeps the
 * dispatcher, so the journal and world can still be read until the next Start replaces it. Before
 * the first Start, calls that need the dispatcher do nothing or give empty results.
 */
#include "cloudsim/simulator.h"

#include "routes/routes.h"
#include "server/digest.h"
#include "server/dispatcher.h"
#include "server/listener.h"
#include "server/run_files.h"
#include "server/tls_material.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace cloudsim {

// Where both locks are needed, listenersMutex is taken before portsMutex. Keep that order, and
// never hold portsMutex while closing a listener.
class Simulator::Impl {
 public:
  Impl(Options o, std::optional<World> w) : options(std::move(o)), givenWorld(std::move(w)) {}

  bool Start(std::string* error);
  void Stop();
  std::string BaseUrl(int service) const;
  void Refuse(int service);
  void ListenAgain();

  Options options;
  // The world handed over at construction; every start serves a copy of it.
  std::optional<World> givenWorld;
  std::string runFolder;
  // Set only for a folder made under the temporary directory; the destructor deletes the folder
  // only then, so one named in the options survives.
  bool ownsRunFolder = false;
  TlsMaterial tls;
  std::unique_ptr<Dispatcher> dispatcher;
  // Two locks: closing a listener joins its workers, and a worker may read
  // the ports (BaseUrl) while it finishes its request.
  std::mutex listenersMutex;
  std::map<int, std::unique_ptr<Listener>> listeners;
  mutable std::mutex portsMutex;
  std::map<int, int> ports;
  // Services turned away by Refuse, which ListenAgain has to open again.
  std::set<int> refusing;
  // Routes added through the interface, applied again at every start.
  struct AddedRoute {
    int service;
    std::string method;
    std::string path;
    Handler handler;
    TokenRule rule;
  };
  std::mutex addedRoutesMutex;
  std::vector<AddedRoute> addedRoutes;
  bool running = false;

 private:
  bool MakeRunFolder(std::string* error);
};

namespace {

// Gives false so that a failing step can report and return in one statement; a null error drops
// the text.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool Simulator::Impl::MakeRunFolder(std::string* error) {
  // A second start keeps the folder of the first, so its path stays the same between runs.
  if (!runFolder.empty()) return true;
  if (!options.runFolder.empty()) {
    runFolder = options.runFolder;
    std::error_code ec;
    std::filesystem::create_directories(runFolder, ec);
    // The folder's presence decides, because create_directories also returns false when the folder
    // was already there.
    return std::filesystem::is_directory(runFolder) || Fail(error, "cannot make " + runFolder);
  }
  const char* tmp = std::getenv("TMPDIR");
  // An unset and an empty TMPDIR both fall back to /tmp. mkdtemp replaces the six X characters in
  // place, so afterwards pattern holds the real name.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cloudsim-XXXXXX";
  if (!mkdtemp(pattern.data())) return Fail(error, "cannot make a run folder");
  runFolder = pattern;
  ownsRunFolder = true;
  return true;
}

// A failure can return with some listeners already open; Simulator::Start then calls Stop to close
// them.
bool Simulator::Impl::Start(std::string* error) {
  World world;
  // A world given in code wins over the world file, and with neither a default World is served.
  // Copying it keeps edits of one run out of the next.
  if (givenWorld) {
    world = *givenWorld;
  } else if (!options.worldFile.empty() && !LoadWorldFile(options.worldFile, &world, error)) {
    return false;
  }
  // Generated values are stored in the options, so a restart keeps them. They must be set before
  // the dispatcher is built, as it receives the options. 16 random bytes make 32 hexadecimal
  // digits.
  if (options.appKey.empty()) options.appKey = RandomHex(16);
  if (options.storagePassword.empty()) options.storagePassword = RandomHex(12);
  if (!MakeRunFolder(error)) return false;
  // Reuse is tried first when asked for; if the files are absent or do not fit together, new ones
  // are made instead of failing.
  if (options.tls && !(options.reuseTlsMaterial && ReadTlsMaterial(runFolder, &tls)) &&
      !MakeTlsMaterial(runFolder, &tls, error)) {
    return false;
  }

  // A new dispatcher starts with an empty journal and no scripts. It gets a function for addresses
  // and not the addresses themselves, since no port is known yet.
  dispatcher = std::make_unique<Dispatcher>(options, std::move(world),
                                            [this](int service) { return BaseUrl(service); });
  AddBuiltInRoutes(*dispatcher);
  {
    // These go in after the built-in routes, in the order in which they were added.
    std::lock_guard routesLock(addedRoutesMutex);
    for (const AddedRoute& route : addedRoutes) {
      dispatcher->AddRoute(route.service, route.method, route.path, route.handler, route.rule);
    }
  }

  std::vector<int> indexes{kDomainService};
  indexes.insert(indexes.end(), ServiceIndexes().begin(), ServiceIndexes().end());
  indexes.push_back(kStorageService);
  indexes.push_back(kPlanService);
  const TlsFiles files{tls.certFile, tls.keyFile};
  std::lock_guard lock(listenersMutex);
  for (const int index : indexes) {
    auto listener = std::make_unique<Listener>(
        index, options.tls ? &files : nullptr, options.workersPerListener,
        [this](Request request) { return dispatcher->Handle(std::move(request)); });
    const auto wanted = options.servicePorts.find(index);
    // A service without an entry in servicePorts passes 0, and the port really in use is read back
    // from the listener below.
    if (!listener->Open(wanted == options.servicePorts.end() ? 0 : wanted->second, error)) return false;
    {
      // Held just for this one write, because workers of listeners that are already open may be
      // asking for addresses.
      std::lock_guard portsLock(portsMutex);
      ports[index] = listener->port();
    }
    listeners[index] = std::move(listener);
  }
  running = true;
  return true;
}

void Simulator::Impl::Stop() {
  // Must come first: closing a listener waits for its workers, and one still held in the
  // dispatcher would keep that wait from ending.
  if (dispatcher) dispatcher->ReleaseHeld(true);
  std::lock_guard lock(listenersMutex);
  for (auto& [index, listener] : listeners) listener->Close();
  listeners.clear();
  refusing.clear();
  {
    std::lock_guard portsLock(portsMutex);
    ports.clear();
  }
  running = false;
}

// Empty for a service that has no port yet or any more. A refusing service keeps its address,
// since its port stays recorded.
std::string Simulator::Impl::BaseUrl(int service) const {
  std::lock_guard lock(portsMutex);
  auto it = ports.find(service);
  if (it == ports.end()) return {};
  return std::string(options.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(it->second);
}

// The listener stays in the map and its port in ports, so that ListenAgain can restore the same
// address. A service without a listener is ignored.
void Simulator::Impl::Refuse(int service) {
  std::lock_guard lock(listenersMutex);
  auto it = listeners.find(service);
  if (it == listeners.end()) return;
  it->second->Refuse();
  refusing.insert(service);
}

void Simulator::Impl::ListenAgain() {
  std::lock_guard lock(listenersMutex);
  for (const int service : refusing) {
    auto it = listeners.find(service);
    if (it == listeners.end()) continue;
    int port = 0;
    {
      std::lock_guard portsLock(portsMutex);
      port = ports[service];
    }
    // Opens on the recorded port, so addresses already given to clients work again.
    it->second->Open(port, nullptr);
  }
  refusing.clear();
}

Simulator::Simulator(Options options) : impl_(std::make_unique<Impl>(std::move(options), std::nullopt)) {}
Simulator::Simulator(Options options, World world)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(world))) {}

Simulator::~Simulator() {
  // Stopping first ends the workers before their run folder may be removed. The error code keeps a
  // failed removal from throwing out of the destructor.
  Stop();
  if (impl_->ownsRunFolder) {
    std::error_code ec;
    std::filesystem::remove_all(impl_->runFolder, ec);
  }
}

bool Simulator::Start(std::string* error) {
  // Starting twice is harmless: the second call changes nothing and reports success.
  if (impl_->running) return true;
  std::string why;
  // The settings come second because they contain the ports. If either step fails, Stop also
  // closes listeners opened before running was set.
  if (!impl_->Start(&why) ||
      !WriteClientSettings(*this, ClientSettingsFile(), &why)) {
    Stop();
    return Fail(error, why);
  }
  return true;
}

void Simulator::Stop() { impl_->Stop(); }
bool Simulator::Running() const { return impl_->running; }

std::string Simulator::BaseUrl(int service) const { return impl_->BaseUrl(service); }
std::string Simulator::DomainServiceUrl() const { return impl_->BaseUrl(kDomainService); }

std::map<int, int> Simulator::Ports() const {
  std::lock_guard lock(impl_->portsMutex);
  return impl_->ports;
}

int Simulator::Port(int service) const {
  std::lock_guard lock(impl_->portsMutex);
  auto it = impl_->ports.find(service);
  return it == impl_->ports.end() ? 0 : it->second;
}

const std::string& Simulator::RunFolder() const { return impl_->runFolder; }
std::string Simulator::CaFile() const { return impl_->tls.caFile; }
std::string Simulator::ClientSettingsFile() const { return impl_->runFolder + "/service.ini"; }
std::string Simulator::AppKey() const { return impl_->options.appKey; }
const Options& Simulator::options() const { return impl_->options; }

std::vector<JournalEntry> Simulator::Journal() const {
  return impl_->dispatcher ? impl_->dispatcher->Journal() : std::vector<JournalEntry>{};
}

std::vector<JournalEntry> Simulator::JournalFor(int service, std::string_view path) const {
  std::vector<JournalEntry> matching;
  // Journal returns a copy, so matching entries can be moved out without touching the dispatcher's
  // own.
  for (JournalEntry& entry : Journal()) {
    if (entry.request.service == service && entry.request.path == path) {
      matching.push_back(std::move(entry));
    }
  }
  return matching;
}

std::vector<JournalEntry> Simulator::Unimplemented() const {
  std::vector<JournalEntry> matching;
  for (JournalEntry& entry : Journal()) {
    // Entries marked "pending" are left out even though their implemented flag is false.
    if (!entry.implemented && entry.answeredBy != "pending") matching.push_back(std::move(entry));
  }
  return matching;
}

void Simulator::ClearJournal() {
  if (impl_->dispatcher) impl_->dispatcher->ClearJournal();
}

// Scripts live in the dispatcher, so set them after Start: earlier ones are dropped, and a restart
// forgets them. AddRoute differs, as it remembers its routes.
void Simulator::Script(const RouteKey& route, Answer answer, int times) {
  if (impl_->dispatcher) impl_->dispatcher->Script(route, std::move(answer), times);
}

void Simulator::InjectFault(const RouteKey& route, Fault fault) {
  if (fault.kind == Fault::Kind::Refuse) {
    impl_->Refuse(route.service);
  } else if (impl_->dispatcher) {
    impl_->dispatcher->InjectFault(route, std::move(fault));
  }
}

void Simulator::ReleaseHeld() {
  if (impl_->dispatcher) impl_->dispatcher->ReleaseHeld();
}

void Simulator::ClearScripts() {
  if (impl_->dispatcher) impl_->dispatcher->ClearScripts();
  // Refused services are not known to the dispatcher, so they are brought back separately here.
  impl_->ListenAgain();
}

void Simulator::AddRoute(int service, std::string method, std::string path, Handler handler,
                         TokenRule rule) {
  std::lock_guard lock(impl_->addedRoutesMutex);
  // The list takes copies first, because the call below moves the arguments away. The stored route
  // is what lets AddRoute work before Start and across restarts.
  impl_->addedRoutes.push_back(Impl::AddedRoute{service, method, path, handler, rule});
  if (impl_->dispatcher) {
    impl_->dispatcher->AddRoute(service, std::move(method), std::move(path), std::move(handler),
                                rule);
  }
}

World Simulator::WorldCopy() const {
  return impl_->dispatcher ? impl_->dispatcher->WorldCopy() : World{};
}

// Changes the world of the current run only; the next Start begins again from the given world or
// the file.
void Simulator::EditWorld(const std::function<void(World&)>& edit) {
  if (impl_->dispatcher) impl_->dispatcher->EditWorld(edit);
}

std::string Simulator::SignIn(std::string_view account) {
  return impl_->dispatcher ? impl_->dispatcher->SignIn(account) : std::string{};
}

void Simulator::ExpireTokens() {
  if (impl_->dispatcher) impl_->dispatcher->ExpireTokens();
}

bool Simulator::TokenLive(const std::string& token) {
  return impl_->dispatcher && impl_->dispatcher->TokenLive(token);
}

}  // namespace cloudsim
