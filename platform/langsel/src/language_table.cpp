/*
 * Holds the texts of one language, replaces them as a whole on a load, and answers lookups from
 * any thread. A load finds the file, reads and parses it without blocking readers, swaps the
 * result in under the exclusive lock, and calls the listeners once the locks are released. A
 * lookup tries the language, then the fallback, then returns the key itself, and tells the
 * reporter about a missing key. Locks nest in one order: loadMutex, then mutex, then missingMutex.
 */
#include "vexor/langsel/language_table.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <system_error>
#include <utility>

#include "folder_lookup.h"
#include "language_file.h"
#include "vexor/base/text.h"

namespace langsel {
namespace {

// Far above any real language file; a bigger file is not a language file.
constexpr uintmax_t kMaxFileBytes = 16u << 20;

bool ReadWholeFile(const std::string& path, std::string& content, std::string& why) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) {
    why = "cannot read " + path + ": " + error.message();
    return false;
  }
  if (size > kMaxFileBytes) {
    why = path + " is larger than a language file can be";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad() || !in.is_open()) {
    why = "cannot read " + path;
    return false;
  }
  return true;
}

}  // namespace

struct LanguageTable::Impl {
  // Serialises loads, so each one compares against the table it replaces.
  std::mutex loadMutex;

  // Guards the fields from here down to lastError: lookups share it, while a swap of the texts or
  // a new error takes it exclusively.
  mutable std::shared_mutex mutex;
  TextMap texts;
  TextMap fallback;
  std::string folder;
  std::string name;
  std::string path;
  std::vector<SkippedLine> skipped;
  std::string lastError;

  // The keys reported missing since the last load, and to whom.
  mutable std::mutex missingMutex;
  mutable std::set<std::string> reported;
  MissingKeyReporter reporter;

  std::mutex listenerMutex;
  std::vector<std::pair<int, std::function<void()>>> listeners;
  int nextListenerId = 1;

  // Takes `mutex` exclusively, so the caller must not hold it. It returns false so that a failing
  // load can return the call directly.
  bool Fail(std::string why) {
    std::unique_lock lock(mutex);
    lastError = std::move(why);
    return false;
  }

  // Calls a copy of the list with listenerMutex released, so a listener may add or remove
  // listeners. One removed during a round is still called in that round if it was copied.
  void NotifyListeners() {
    std::vector<std::function<void()>> calls;
    {
      std::lock_guard lock(listenerMutex);
      for (const auto& entry : listeners) calls.push_back(entry.second);
    }
    for (const auto& call : calls) call();
  }
};

LanguageTable::LanguageTable() : impl_(std::make_unique<Impl>()) {}

LanguageTable::~LanguageTable() = default;

bool LanguageTable::Load(const std::string& folder, const std::string& name) {
  bool changed = false;
  bool ok = false;
  {
    std::lock_guard loading(impl_->loadMutex);
    const std::string path = FindLanguageFile(folder, name);
    if (path.empty()) return impl_->Fail("no language file \"" + name + ".lang\" in " + folder);
    ok = Read(folder, path, name, changed);
  }
  // Runs after loadMutex is released, since a listener that calls Load or Reload would otherwise
  // lock a mutex its own thread holds.
  if (changed) impl_->NotifyListeners();
  return ok;
}

bool LanguageTable::Reload() {
  bool changed = false;
  bool ok = false;
  {
    std::lock_guard loading(impl_->loadMutex);
    std::string folder;
    std::string name;
    {
      std::shared_lock lock(impl_->mutex);
      folder = impl_->folder;
      name = impl_->name;
    }
    // Only a successful Read sets the name, so it stays empty until a load has worked.
    if (name.empty()) return impl_->Fail("no language has been loaded");
    const std::string path = FindLanguageFile(folder, name);
    if (path.empty()) return impl_->Fail("no language file \"" + name + ".lang\" in " + folder);
    ok = Read(folder, path, name, changed);
  }
  if (changed) impl_->NotifyListeners();
  return ok;
}

// Replaces the table with the file's texts, telling whether anything
// changed; on failure the table stays and the reason is kept.
bool LanguageTable::Read(const std::string& folder, const std::string& path, const std::string& name,
                         bool& changed) {
  std::string content;
  std::string why;
  if (!ReadWholeFile(path, content, why)) return impl_->Fail(std::move(why));
  ParsedFile parsed = ParseLanguageFile(content);
  // Reading and parsing are done by now, so lookups wait for the swap alone.
  std::unique_lock lock(impl_->mutex);
  // Must come before the moves below, which overwrite what it compares. The name counts too:
  // loading "english" after "English" is a change even when the texts are equal.
  changed = parsed.texts != impl_->texts || name != impl_->name;
  impl_->texts = std::move(parsed.texts);
  impl_->skipped = std::move(parsed.skipped);
  impl_->folder = folder;
  impl_->name = name;
  impl_->path = path;
  impl_->lastError.clear();
  std::lock_guard missing(impl_->missingMutex);
  // Even a load that changes nothing starts the reports afresh.
  impl_->reported.clear();
  return true;
}

// Looks in the folder of the last successful load, so Load comes first. Unlike a failed Load, a
// failure here drops the fallback in force; lastError is left alone and no listener is called.
bool LanguageTable::LoadFallback(const std::string& name) {
  std::lock_guard loading(impl_->loadMutex);
  std::string folder;
  {
    std::shared_lock lock(impl_->mutex);
    folder = impl_->folder;
  }
  const std::string path = FindLanguageFile(folder, name);
  std::string content;
  std::string why;
  if (path.empty() || !ReadWholeFile(path, content, why)) {
    std::unique_lock lock(impl_->mutex);
    impl_->fallback.clear();
    return false;
  }
  TextMap texts = ParseLanguageFile(content).texts;
  std::unique_lock lock(impl_->mutex);
  impl_->fallback = std::move(texts);
  return true;
}

void LanguageTable::SetMissingKeyReporter(MissingKeyReporter reporter) {
  std::lock_guard lock(impl_->missingMutex);
  impl_->reporter = std::move(reporter);
}

std::string LanguageTable::Text(std::string_view key) const {
  const std::string wanted(key);
  std::string text;
  bool fellBack = false;
  std::string file;
  {
    std::shared_lock lock(impl_->mutex);
    if (const auto it = impl_->texts.find(wanted); it != impl_->texts.end()) return it->second;
    const auto other = impl_->fallback.find(wanted);
    fellBack = other != impl_->fallback.end();
    text = fellBack ? other->second : wanted;
    file = impl_->path;
  }
  if (file.empty()) return text;  // nothing loaded yet: nothing is missing
  MissingKeyReporter reporter;
  {
    std::lock_guard missing(impl_->missingMutex);
    // With no reporter set, the key is not recorded, so a reporter set later still hears of it.
    // With one, a failed insert means the key was already reported.
    if (!impl_->reporter || !impl_->reported.insert(wanted).second) return text;
    reporter = impl_->reporter;
  }
  // No lock is held here, so the reporter may call back into the table. The key is already
  // recorded, so looking it up again there does not report it again.
  reporter(file, wanted, fellBack);
  return text;
}

std::wstring LanguageTable::WideText(std::string_view key) const { return vexbase::Utf8ToWide(Text(key)); }

bool LanguageTable::Has(std::string_view key) const {
  std::shared_lock lock(impl_->mutex);
  return impl_->texts.count(std::string(key)) != 0;
}

size_t LanguageTable::Size() const {
  std::shared_lock lock(impl_->mutex);
  return impl_->texts.size();
}

std::string LanguageTable::Name() const {
  std::shared_lock lock(impl_->mutex);
  return impl_->name;
}

std::string LanguageTable::FilePath() const {
  std::shared_lock lock(impl_->mutex);
  return impl_->path;
}

std::vector<SkippedLine> LanguageTable::SkippedLines() const {
  std::shared_lock lock(impl_->mutex);
  return impl_->skipped;
}

std::string LanguageTable::LastError() const {
  std::shared_lock lock(impl_->mutex);
  return impl_->lastError;
}

int LanguageTable::AddChangeListener(std::function<void()> listener) {
  std::lock_guard lock(impl_->listenerMutex);
  // Ids count up from 1 and are not reused, so an old id cannot remove a newer listener.
  const int id = impl_->nextListenerId++;
  impl_->listeners.emplace_back(id, std::move(listener));
  return id;
}

void LanguageTable::RemoveChangeListener(int id) {
  std::lock_guard lock(impl_->listenerMutex);
  std::erase_if(impl_->listeners, [id](const auto& entry) { return entry.first == id; });
}

LanguageTable& CurrentLanguage() {
  // Built on the first call; C++ guarantees that concurrent first calls construct it once.
  static LanguageTable language;
  return language;
}

}  // namespace langsel
