#pragma once
// The update download: one worker per start fetches the update installer,
// the manifest "upgrademd5.ini" and every listed file that differs from the
// installed one into the data folder's "upd" folder, and reports to the GUI
// thread by sending WM_HUB_UPDATE_EVENT to the driver window (so each event
// has run before the download goes on).
//
// Nothing fetched is trusted blindly: the update folder must be an https
// address (the transfers verify the server), a listed name must be a
// relative path of safe components, and every fetched file (the installer
// included) must match the MD5 the manifest gives for it, or it is deleted
// and the download ends with its failure step.
#include <apigate/account_records.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct UpdateFileProgress {
  int32_t step;   // 2 + the index of the listed file
  int32_t total;  // 2 + the number of listed files
  char name[260];
};
static_assert(sizeof(UpdateFileProgress) == 268);
static_assert(offsetof(UpdateFileProgress, name) == 8);

// The failure steps of EV_UPDATE_DOWNLOAD_END.
enum UpdateFailStep : int32_t {
  kUpdateCancelled = 1,
  kUpdateNoInformation = 2,
  kUpdateNoFolder = 3,
  kUpdateInstallerOrManifest = 4,
  kUpdateListedFile = 5,
};

inline constexpr char kUpdateFolderName[] = "upd";
inline constexpr char kUpdateInstallerName[] = "patchrun";
inline constexpr char kUpdateManifestName[] = "upgrademd5.ini";
inline constexpr char kUpdateProgramName[] = "updated";
inline constexpr char kInstalledListName[] = "setupmd5.ini";

class CUpdateFetcher {
 public:
  // Sets the loading flag and starts a worker for `info` (none: the worker
  // ends at once with step 2). A second start while one runs starts another.
  static void Start(const std::optional<UpgradeInfo>& info);
  // Clearing the flag stops the download before its next file.
  static void SetLoading(bool loading);
  static bool IsLoading();
  // True while a worker runs.
  static bool IsRunning();
  // Waits for every worker started so far (tests; the GUI thread must keep
  // pumping while a worker sends its events, so it never calls this).
  static void JoinAll();
  // Where the installed files' MD5 list is read; empty restores the
  // program folder's setupmd5.ini.
  static void SetInstalledListPath(const std::string& path);

  // One file: url into folder + name (parent folders made). False when the
  // loading flag is clear or both ways of fetching failed.
  static bool DownloadFile(const std::string& url, const std::string& folder, const std::string& name);
  // The listed files of the manifest in `folder`.
  static bool DownloadFiles(const std::string& link, const std::string& folder, int count);

 private:
  static void ThreadProc(std::optional<UpgradeInfo> info);
};

// A listed name made a relative path of safe components ('\' read as '/');
// nullopt for an empty name, an absolute path, "." or ".." steps, NUL or
// a component the platform's safe-name rule would change.
std::optional<std::string> SafeUpdatePath(const std::string& name);
// The MD5 of a file as 32 lower-case hex digits; empty when unreadable.
std::string FileMd5Hex(const std::string& path);
