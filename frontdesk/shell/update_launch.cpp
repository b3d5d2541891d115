/*
 * Checks and starts the downloaded update program, and decides whether this client may update
 * itself at all. A launch first asks UpdatesInPlace, then looks up the program's MD5 in the
 * manifest, hashes the opened file and starts it through that same descriptor. Errors travel up as
 * errno values and reach the update dialog as a failure step; success posts the exit request to
 * the caller's window. Apart from the app context, what is remembered lies on disk, in the
 * manifest and in login.ini.
 */
#include "shell/update_launch.h"

#include <corekit/ini_file.h>
#include <corekit/md5.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "base/app_context.h"
#include "base/helpers/app_paths.h"
#include "base/helpers/text_convert.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/process_launch.h"

namespace {

constexpr char kUpdateProgramName[] = "updated";
constexpr char kUpdateManifestFile[] = "upgrademd5.ini";
constexpr WPARAM kUpdateStartFailedStep = 6;

// The MD5 the manifest lists for `name`, lower case; empty when none.
std::string ManifestMd5(const std::string& updateFolder, const std::string& name) {
  lIniFile manifest(updateFolder + kUpdateManifestFile);
  // A missing manifest or Count gives 0, so the loop is skipped and the program counts as not
  // listed.
  const int count = manifest.readInteger("Summary", "Count", 0);
  for (int i = 0; i < count; ++i) {
    const std::string section = "File" + std::to_string(i);
    // Names are compared exactly, and the first match decides. A match without an MD5 returns an
    // empty string, the same as no match.
    if (manifest.readString(section, "FileName", "") != name) continue;
    std::string md5 = manifest.readString(section, "MD5", "");
    // The digests are later compared as plain strings, so case matters. Taking unsigned char keeps
    // tolower away from negative values, for which it is undefined.
    std::transform(md5.begin(), md5.end(), md5.begin(), [](unsigned char c) { return std::tolower(c); });
    return md5;
  }
  return {};
}

// Reads from the descriptor's current position to the end. A read error gives an empty string,
// which can't match because OpenVerifiedProgram refuses an empty expected MD5.
std::string DescriptorMd5(int fd) {
  MD5 md5;
  char buffer[65536];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) md5.update(buffer, static_cast<size_t>(got));
  return got < 0 ? std::string() : md5.toString();
}

// Opens the program without following a link and checks it against the
// manifest; the descriptor, or -1 with errno set.
int OpenVerifiedProgram(const std::string& path, const std::string& expectedMd5) {
  if (expectedMd5.empty()) {
    errno = ENOENT;
    return -1;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  // The order matters: the type is checked before anything is read, and the execute bit is added
  // only after the MD5 has matched.
  int problem = 0;
  if (fstat(fd, &info) != 0) problem = errno;
  else if (!S_ISREG(info.st_mode)) problem = EINVAL;
  else if (DescriptorMd5(fd) != expectedMd5) problem = EBADMSG;
  else if (fchmod(fd, (info.st_mode & 07777) | S_IXUSR) != 0) problem = errno;
  if (problem) {
    // close may change errno, so the reason is kept in problem and set again afterwards.
    close(fd);
    errno = problem;
    return -1;
  }
  return fd;
}

}  // namespace

std::string UpdateFolder() { return vexbase::DataFolder() + "upd/"; }

int StartUpdateProgram(const std::string& updateFolder, const std::string& programFolder) {
  const std::string path = updateFolder + kUpdateProgramName;
  const int fd = OpenVerifiedProgram(path, ManifestMd5(updateFolder, kUpdateProgramName));
  if (fd < 0) return errno;
  // The very file that was checked is started (through its descriptor,
  // inherited for the start only), so a file swapped in after the check
  // is never run.
  const int inherited = dup(fd);
  // The first descriptor is close-on-exec, but a dup is not, so the copy stays open in the started
  // program. With copy 7 the path below is /proc/self/fd/7.
  close(fd);
  if (inherited < 0) return errno;
  const std::string checked = "/proc/self/fd/" + std::to_string(inherited);
  const int error = SpawnDetached(checked, {"-startupgrade#" + programFolder}, path);
  // The copy must stay open until the start is done, as the path refers to it.
  close(inherited);
  return error;
}

// The file name is appended directly, so programFolder must end with a slash.
bool UpdatesInPlace(const std::string& programFolder, const std::string& packageInfoFolder) {
  return access(programFolder.c_str(), W_OK) == 0 && access((programFolder + "vexor").c_str(), W_OK) == 0 &&
         !vexbase::InstalledByPackageManager(programFolder + "vexor", packageInfoFolder);
}

// Only the first "%s" is replaced: "Version %s" with "2.1" gives "Version 2.1", and a "%s" inside
// the value stays as it is.
std::wstring UpdateTextWith(const char* key, const std::wstring& value) {
  std::wstring text = LangText(key);
  const size_t mark = text.find(L"%s");
  return mark == std::wstring::npos ? text + value : text.replace(mark, 2, value);
}

bool OfferUpdateInPlace(const UpgradeInfo& info, const std::string& programFolder,
                        const std::string& packageInfoFolder) {
  if (UpdatesInPlace(programFolder, packageInfoFolder)) return true;
  // The length is bounded by the field's size, so a version that fills the whole field needs no
  // terminator.
  const std::string version(info.achVersion, vexbase::FieldLength(info.achVersion, sizeof(info.achVersion)));
  lIniFile login(vexbase::WideToUtf8(GetLoginIniPath()));
  // With "2.1" already stored, an automatic check for "2.1" ends here silently, while one for
  // "2.2" or a check with bAuto 0 goes on to the notice.
  if (info.bAuto != 0 && login.readString("ProgramUpdate", "PackageNotice", "") == version) return false;
  login.writeString("ProgramUpdate", "PackageNotice", version);
  login.updateToFile();
  ShowNotifyMsg(UpdateTextWith("STRING_NEWER_VERSION_BY_PACKAGE_MANAGER", Utf8ToCString(version.c_str())));
  return false;
}

bool LaunchUpdateProgram(HWND notify) {
  const std::string programFolder = vexbase::WideToUtf8(GetModulePath());
  if (!UpdatesInPlace(programFolder)) {
    // Quitting for an update that cannot replace anything would leave the
    // user without a client: it stays, and the dialog says how to update.
    AppContext* context = GetAppContext();
    if (context && context->hUpdateDlg) SendMessageW(context->hUpdateDlg, WM_UI_UPDATE_FAILED, kUpdateNotInPlaceStep, 0);
    return false;
  }
  const int error = StartUpdateProgram(UpdateFolder(), programFolder);
  if (error != 0) {
    vexbase::OutputDebugText("LaunchUpdateProgram: not started (" + std::to_string(error) + ")\n");
    AppContext* context = GetAppContext();
    if (context && context->hUpdateDlg) SendMessageW(context->hUpdateDlg, WM_UI_UPDATE_FAILED, kUpdateStartFailedStep, 0);
    return false;
  }
  // Posting lets this function return before the exit is handled; the failure messages above are
  // sent, so the dialog has dealt with them first.
  PostMessageW(notify, WM_UI_EXIT_FOR_UPDATE, 0, 0);
  return true;
}
