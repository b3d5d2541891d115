/*
 * Runs the update download on worker threads and reports each stage to the driver window. Start
 * launches ThreadProc, which fetches the installer and the manifest, checks the installer against
 * it and passes the listed files to DownloadFiles. One loading flag is shared by all workers:
 * DownloadFile tests it before each transfer, and FinishWithStep uses it to tell a cancel from a
 * failure. The mutex guards the worker list and the installed-list path, while the flags and
 * counters are atomic.
 */
#include "modules/login/update_fetcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <apigate/apigate.h>
#include <corekit/ini_file.h>
#include <corekit/md5.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/win32/win_user.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <list>
#include <mutex>
#include <thread>

#include "hub/folders.h"
#include "hub/msg_driver_wnd.h"
#include "hublet/wm_hub_ids.h"

namespace {

// Default for manifest values that are absent, so a missing value can be told from an empty one.
constexpr char kNullText[] = "NULL";
constexpr char kFontName[] = "msyh.ttf";
constexpr int kSkippedBrowserMax = 3;

// The workers of every start, kept so they can be joined; a finished one is
// joined by the next start.
struct Worker {
  // The running thread holds a reference to its Worker, so the object must not move. A std::list
  // keeps addresses stable, even when nodes are spliced into another list.
  std::thread thread;
  std::atomic<bool> done{false};
};

struct FetcherState {
  std::atomic<bool> loading{false};
  std::atomic<int> running{0};
  std::mutex mutex;
  std::list<Worker> workers;
  std::string installedList;  // guarded by mutex
};



FetcherState& State() {
  // Lives for the whole process: a worker may still be reporting when the
  // library's static objects go.
  static FetcherState* state = new FetcherState;
  return *state;
}

// Returns a copy made under the lock, so a later SetInstalledListPath cannot change the text while
// a worker uses it.
std::string InstalledListPath() {
  FetcherState& state = State();
  std::lock_guard lock(state.mutex);
  return state.installedList.empty() ? GetExeFolderW() + kInstalledListName : state.installedList;
}

void SendUpdateEvent(int eventId, LPARAM value) {
  SendMessageW(CMsgDriverWnd::GetInstance()->Window(), WM_HUB_UPDATE_EVENT, static_cast<WPARAM>(eventId), value);
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A failed stat gives 0, so callers treat a missing file like an empty one.
size_t FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
}

std::string Lower(std::string text) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which plain
  // char can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool IsSkippedBrowserPackage(const std::string& name) {
  int number = 0;
  char tail = 0;
  // Exactly one conversion means nothing follows ".zip", since a further character would fill tail
  // and give 2. sscanf also returns 1 when the text after the number differs, so the name is
  // rebuilt and compared below. "browser3.zip" is skipped; "browser03.zip", "browser3.zipx" and
  // "browser4.zip" are not.
  if (std::sscanf(name.c_str(), "browser%d.zip%c", &number, &tail) != 1) return false;
  return name == "browser" + std::to_string(number) + ".zip" && number <= kSkippedBrowserMax;
}

// One listed file as the manifest gives it.
struct ListedFile {
  std::string name;
  int isMd5 = 0;
  std::string md5;
};

ListedFile ReadListedFile(lIniFile& manifest, int index) {
  const std::string section = "File" + std::to_string(index);
  ListedFile file;
  file.isMd5 = manifest.readInteger(section, "IsMD5", 0);
  // 259 characters and a terminating zero just fill UpdateFileProgress::name.
  file.name = manifest.readString(section, "FileName", kNullText).substr(0, 259);
  file.md5 = manifest.readString(section, "MD5", kNullText);
  return file;
}

// The MD5 the manifest gives for `name`, or empty when it lists none.
std::string ManifestMd5For(const std::string& folder, const std::string& name) {
  lIniFile manifest(folder + kUpdateManifestName);
  const int count = manifest.readInteger("Summary", "Count", -1);
  for (const int i : manifest.numberedSections("File", count)) {
    const ListedFile file = ReadListedFile(manifest, i);
    // An entry with the right name but no MD5 is passed over, so a later entry of that name can
    // still supply it.
    if (file.name == name && file.md5 != kNullText) return file.md5;
  }
  return {};
}

// A fetched file is kept only when it has exactly the manifest's MD5.
bool VerifyFetched(const std::string& path, const std::string& expectedMd5) {
  // FileMd5Hex gives lower case, so only the manifest's text needs converting. An unreadable file
  // gives an empty digest, which cannot equal the non-empty expected one.
  if (!expectedMd5.empty() && FileMd5Hex(path) == Lower(expectedMd5)) return true;
  vexbase::OutputDebugText("md5 mismatch -> " + path + "\n");
  unlink(path.c_str());
  return false;
}

// Once the loading flag is clear, any failure is reported as cancelled: a cancel before the
// manifest transfer makes DownloadFile fail, the caller passes 4 and the window receives 1.
int FinishWithStep(int step) {
  const int reported = CUpdateFetcher::IsLoading() ? step : kUpdateCancelled;
  SendUpdateEvent(EV_UPDATE_DOWNLOAD_END, reported);
  return reported;
}

}  // namespace

std::optional<std::string> SafeUpdatePath(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return std::nullopt;
  std::string path;
  size_t start = 0;
  // Running up to and including size() gives a trailing separator an empty last component, which
  // goes through the same check as the others. A name such as "bin\res/a.dat" is split at both
  // kinds of separator and joined again as "bin/res/a.dat".
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    const std::string component = name.substr(start, end - start);
    if (!vexbase::IsSafeComponent(component) || vexbase::MakeSafeComponent(component) != component) {
      return std::nullopt;
    }
    path += path.empty() ? component : "/" + component;
    start = end + 1;
  }
  return path;
}

std::string FileMd5Hex(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  MD5 md5;
  // The last block is usually short: read then fails but gcount still holds its bytes, so both are
  // tested. A file of 100000 bytes is hashed as 40960, 40960 and 18080. An empty file gives the
  // MD5 of no data, not an empty text.
  char buffer[40960];
  while (in.read(buffer, sizeof(buffer)) || in.gcount() > 0) md5.update(buffer, static_cast<size_t>(in.gcount()));
  return md5.toString();
}

void CUpdateFetcher::Start(const std::optional<UpgradeInfo>& info) {
  FetcherState& state = State();
  // Set before the thread exists, or the worker's first DownloadFile could find the flag clear and
  // give up.
  state.loading = true;
  std::lock_guard lock(state.mutex);
  for (auto it = state.workers.begin(); it != state.workers.end();) {
    if (!it->done) {
      ++it;
      continue;
    }
    // Joining under the lock cannot deadlock here: done is the worker's last step, so it no longer
    // needs the mutex. Erasing without the join would terminate the process, as std::thread
    // requires.
    it->thread.join();
    it = state.workers.erase(it);
  }
  Worker& worker = state.workers.emplace_back();
  // Counted before the thread starts, so IsRunning is already true when Start returns.
  ++state.running;
  worker.thread = std::thread([info, &worker] {
    ThreadProc(info);
    --State().running;
    worker.done = true;
  });
}

void CUpdateFetcher::SetInstalledListPath(const std::string& path) {
  FetcherState& state = State();
  std::lock_guard lock(state.mutex);
  state.installedList = path;
}

void CUpdateFetcher::SetLoading(bool loading) { State().loading = loading; }
bool CUpdateFetcher::IsLoading() { return State().loading; }
bool CUpdateFetcher::IsRunning() { return State().running > 0; }

void CUpdateFetcher::JoinAll() {
  FetcherState& state = State();
  std::list<Worker> workers;
  {
    // Joined without the lock: a running worker still reads the state.
    std::lock_guard lock(state.mutex);
    // Takes over the workers known now; one started during the wait goes into the emptied state
    // list and is not waited for.
    workers.splice(workers.end(), state.workers);
  }
  for (Worker& worker : workers) {
    if (worker.thread.joinable()) worker.thread.join();
  }
}

// Each way out sends one closing event, either an end event with its step or the success event, so
// the window can rely on hearing the outcome.
void CUpdateFetcher::ThreadProc(std::optional<UpgradeInfo> info) {
  if (!info) {
    FinishWithStep(kUpdateNoInformation);
    return;
  }
  const std::string link(info->achLink, vexbase::FieldLength(info->achLink, sizeof(info->achLink)));
  // The manifest vouches for every file only when it comes over verified
  // TLS.
  if (link.rfind("https://", 0) != 0) {
    vexbase::OutputDebugText("err: update link is not https\n");
    FinishWithStep(kUpdateInstallerOrManifest);
    return;
  }
  // Ends in a slash because file names are appended to it directly.
  const std::string folder = GetDataFolder() + kUpdateFolderName + "/";
  if (!IsDirectory(folder.c_str()) && !vexbase::EnsureFolder(folder)) {
    FinishWithStep(kUpdateNoFolder);
    return;
  }
  if (!DownloadFile(link + "/" + kUpdateInstallerName, folder, kUpdateInstallerName) ||
      !DownloadFile(link + "/" + kUpdateManifestName, folder, kUpdateManifestName)) {
    FinishWithStep(kUpdateInstallerOrManifest);
    return;
  }
  const int count = lIniFile(folder + kUpdateManifestName).readInteger("Summary", "Count", -1);
  // -1 means the manifest has no usable count. A count of 0 goes on and ends in success with just
  // the installer and manifest.
  if (count == -1) {
    FinishWithStep(kUpdateListedFile);
    return;
  }
  // The installer is run by the client's update dialog: it must be the one
  // the manifest names.
  if (!VerifyFetched(folder + kUpdateInstallerName, ManifestMd5For(folder, kUpdateInstallerName))) {
    FinishWithStep(kUpdateInstallerOrManifest);
    return;
  }
  // The 2 stands for the installer and manifest, already fetched. With 3 listed files the total is
  // 5 and the file events carry steps 2, 3 and 4.
  SendUpdateEvent(EV_UPDATE_DOWNLOAD_START, count + 2);
  if (!DownloadFiles(link, folder, count)) {
    FinishWithStep(kUpdateListedFile);
    return;
  }
  vexbase::OutputDebugText("update files fetched\n");
  SendUpdateEvent(EV_UPDATE_DOWNLOAD_SUCCESS, 0);
}

// Stops at the first file that fails; files fetched before it stay in the folder.
bool CUpdateFetcher::DownloadFiles(const std::string& link, const std::string& folder, int count) {
  const std::string manifestPath = folder + kUpdateManifestName;
  if (!FileExists(manifestPath)) return false;
  lIniFile manifest(manifestPath);
  lIniFile installed(InstalledListPath());
  for (int i = 0; i < count; ++i) {
    const ListedFile file = ReadListedFile(manifest, i);
    // An unchanged file is skipped, except kUpdateProgramName, which this test never skips. The
    // comparison is case-sensitive, so the same digest in another case leads to a new fetch.
    if (file.name != kUpdateProgramName && file.isMd5 == 1 &&
        file.md5 == installed.readString(file.name, "MD5", kNullText)) {
      vexbase::OutputDebugText("md5 same\n");
      continue;
    }
    if (file.name == kFontName) {
      vexbase::OutputDebugText("msyh.ttf filter\n");
      continue;
    }
    if (file.name.rfind("browser", 0) == 0 && IsSkippedBrowserPackage(file.name)) {
      vexbase::OutputDebugText("browser.zip filter\n");
      continue;
    }
    // Must come before SafeUpdatePath, which refuses an empty name and would end the whole
    // download instead of passing over one entry.
    if (file.name.empty()) {
      vexbase::OutputDebugText("GetPrivateProfileStringA err\n");
      continue;
    }
    const std::optional<std::string> relative = SafeUpdatePath(file.name);
    if (!relative) {
      vexbase::OutputDebugText("err: unsafe name " + file.name + "\n");
      return false;
    }
    const std::string target = folder + *relative;
    // Removes the copy of an earlier download, so it cannot be taken for the new file.
    if (FileExists(target)) {
      vexbase::OutputDebugText("delete exist\n");
      unlink(target.c_str());
    }
    UpdateFileProgress progress{};
    progress.step = i + 2;
    progress.total = count + 2;
    vexbase::CopyToField(file.name, progress.name, sizeof(progress.name));
    // progress lives on this stack frame. The pointer is good only because SendMessageW returns
    // after the window has handled it; a receiver that needs the data later must copy it.
    SendUpdateEvent(EV_UPDATE_DOWNLOAD_FILE, reinterpret_cast<LPARAM>(&progress));
    if (!DownloadFile(link + "/" + *relative, folder, *relative)) {
      vexbase::OutputDebugText("err:" + link + "/" + *relative + "\n");
      return false;
    }
    // A missing MD5 becomes an empty text, which VerifyFetched refuses, so a fetched file without
    // one ends the download.
    if (!VerifyFetched(target, file.md5 == kNullText ? std::string() : file.md5)) return false;
  }
  return true;
}

bool CUpdateFetcher::DownloadFile(const std::string& url, const std::string& folder, const std::string& name) {
  // Tested only on entry: a cancel during a transfer takes effect at the next file.
  if (!IsLoading()) return false;
  const std::string target = folder + name;
  // The name may hold subfolders: for "bin/a.dat" the folder up to and including "bin/" is made
  // first.
  const size_t slash = target.rfind('/');
  if (slash != std::string::npos && !vexbase::EnsureFolder(target.substr(0, slash + 1))) return false;
  // The direct way has no total time limit (update packages are large) and
  // counts an empty answer as failed; the second way is the web-API
  // client's bounded download. Both verify the server's certificate.
  if (Sdk_Download_UrlFile_Timeout(url, target, 0) == 0 && FileSize(target) > 0) return true;
  // Clears what the first attempt left, so the size test below cannot pass on its remains.
  unlink(target.c_str());
  vexbase::OutputDebugText("wait cur download -> " + url + "\n");
  return Sdk_Download_UrlFile(url, target) == 0 && FileSize(target) > 0;
}
