/*
 * Builds a private copy of an update and checks it before the installation is touched.
 * StageVerifiedUpdate checks the update folder, copies the manifest, then copies each listed file
 * while hashing it, and unpacks the ZIP packages last, from the copies that passed. Because the
 * digest is taken from the very bytes written, a later change in the update folder cannot reach
 * what gets installed. A refusal goes through StageRefused, which logs the reason and removes the
 * staging tree; otherwise the caller owns the returned folder and has to remove it.
 */
#include "update_stage.h"

#include <corekit/ini_file.h>
#include <corekit/md5.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "install_journal.h"
#include "patchrun_app.h"
#include "zip_extract.h"

namespace {

constexpr char kStageManifestName[] = "upgrademd5.ini";
// The default for a missing key. Lower-cased to "null" it equals no hexadecimal digest, so an
// entry without an MD5 key does not pass the check.
constexpr char kStageNullText[] = "NULL";

std::wstring StageWide(const std::string& text) { return vexbase::Utf8ToWide(text); }

// The manifest may write its digests in capitals, while the computed ones are lower-case.
std::string StageLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool StageEndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The folder must be this user's own and writable by nobody else.
bool StageFolderIsPrivate(const std::string& folder) {
  // lstat does not follow links, so a link to a folder is turned down as well.
  struct stat info{};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Copies `source` (a regular file, no link) to `target` and returns the MD5
// of the bytes written; empty when the copy failed.
std::string StageCopyHashed(const std::string& source, const std::string& target) {
  // O_NOFOLLOW makes the open fail on a link, and fstat below looks at the file actually opened,
  // not at whatever the path names a moment later.
  const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return {};
  struct stat info{};
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(in);
    return {};
  }
  // O_EXCL makes the copy fail when the target exists already, so a name listed twice cannot
  // overwrite its first copy. The mask keeps the execute bits but drops write permission for group
  // and others, as well as the set-id bits: 0777 becomes 0755.
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 0755);
  if (out < 0) {
    ::close(in);
    return {};
  }
  MD5 md5;
  char buffer[65536];
  ssize_t got = 0;
  bool ok = true;
  while (ok && (got = ::read(in, buffer, sizeof buffer)) > 0) {
    md5.update(buffer, static_cast<size_t>(got));
    // A short write counts as a failure; the loop does not try to write the remainder.
    ok = ::write(out, buffer, static_cast<size_t>(got)) == got;
  }
  // The loop also ends on a read error, with got at -1; only 0 means that the end of the file was
  // reached.
  ok = ok && got == 0;
  ::close(in);
  // Closing can report a delayed write error, so its result counts too. It stands before `&& ok`
  // so that the descriptor is closed even after a failure.
  ok = ::close(out) == 0 && ok;
  return ok ? md5.toString() : std::string();
}

// Makes the folders above a file: for "a/b/c.txt" it creates root + "a", then root + "a/b", and
// leaves the last component alone. `root` must end with '/'. An existing component has to be a
// real folder; a link or a file there fails the call.
bool StageMakeParents(const std::string& root, const std::string& relative) {
  size_t slash = 0;
  while ((slash = relative.find('/', slash)) != std::string::npos) {
    const std::string folder = root + relative.substr(0, slash);
    struct stat info{};
    if (::lstat(folder.c_str(), &info) != 0) {
      if (::mkdir(folder.c_str(), 0700) != 0) return false;
    } else if (!S_ISDIR(info.st_mode)) {
      return false;
    }
    ++slash;
  }
  return true;
}

// Moves the tree `from` into `to` (files replace files of the same name).
bool StageMergeTree(const std::string& from, const std::string& to) {
  DIR* dir = ::opendir(from.c_str());
  if (!dir) return false;
  bool ok = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string source = from + "/" + name;
    const std::string target = to + "/" + name;
    struct stat info{};
    // Entries that are neither folders nor regular files, links among them, are not moved; they go
    // when the caller removes the source tree.
    if (::lstat(source.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      struct stat existing{};
      if (::lstat(target.c_str(), &existing) != 0) ok = ::mkdir(target.c_str(), 0700) == 0 && ok;
      else if (!S_ISDIR(existing.st_mode)) ok = false;
      // After a failure no further folder is entered, but the loop goes on with the files of this
      // one; the caller gets false either way.
      ok = ok && StageMergeTree(source, target);
    } else if (S_ISREG(info.st_mode)) {
      // A rename works only within one file system, which holds here because the source tree is
      // made inside the target folder.
      ok = ::rename(source.c_str(), target.c_str()) == 0 && ok;
    }
  }
  ::closedir(dir);
  return ok;
}

UpdateStage StageRefused(UpdateStage stage, const std::wstring& why) {
  WriteUpdateLog(why);
  // RemoveTree gets the path without its trailing '/'. A refusal that comes before the staging
  // folder exists has nothing to remove.
  if (!stage.folder.empty()) RemoveTree(stage.folder.substr(0, stage.folder.size() - 1));
  stage.folder.clear();
  stage.refusal = why;
  return stage;
}

}  // namespace

// Unlike the staging copy, this follows links: it hashes whatever an installed path leads to.
std::string PatchrunFileMd5(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  MD5 md5;
  char buffer[65536];
  ssize_t got = 0;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) md5.update(buffer, static_cast<size_t>(got));
  ::close(fd);
  return got < 0 ? std::string() : md5.toString();
}

bool UnpackUpdatePackage(const std::string& package, const std::string& folder) {
  char pattern[] = "/.unpack-XXXXXX";
  std::string work = folder + pattern;
  // mkdtemp replaces the six X's in the string itself, so `work` names the new folder afterwards.
  if (!::mkdtemp(work.data())) return false;
  int failures = 0;
  const bool opened = ExtractZipArchive(work, package, [&failures](const std::string& name) {
    ++failures;
    WriteUpdateLogF(UpdateLogText(L"UPD_UNZIP::UnzipItem操作%ls失败，压缩包解压失败，错误码：%d",
                                  L"UPD_UNZIP::UnzipItem failed on %ls; the package was not unpacked, error %d"),
                    StageWide(name).c_str(), failures);
  });
  // With no entry reported as failed, a false result is logged as an archive that could not be
  // opened.
  if (!opened && failures == 0) {
    WriteUpdateLogF(UpdateLogText(L"UPD_UNZIP::OpenZip打开%ls失败，压缩包解压失败",
                                  L"UPD_UNZIP::OpenZip could not open %ls; the package was not unpacked"),
                    StageWide(package).c_str());
  }
  // Unpacking into a folder of its own first means that a damaged archive does not mix its entries
  // with the files already staged.
  const bool merged = opened && StageMergeTree(work, folder);
  RemoveTree(work);
  return merged;
}

UpdateStage StageVerifiedUpdate(const std::string& updateFolder, const std::string& workParent,
                                const std::string& installFolder) {
  UpdateStage stage;
  struct stat info{};
  // A missing update folder is no refusal: the empty result makes the worker report that there are
  // no update files.
  if (::lstat(updateFolder.c_str(), &info) != 0) return stage;  // nothing to install
  if (!StageFolderIsPrivate(updateFolder)) {
    return StageRefused(
        stage, UpdateLogText(
                   L"升级文件目录不属于当前用户或可被他人写入，拒绝更新：",
                   L"The update folder is not the current user's or others may write to it; the update is refused: ") +
                   StageWide(updateFolder));
  }
  std::string work = workParent + "/.patchrun-stage-XXXXXX";
  if (!::mkdtemp(work.data()))
    return StageRefused(stage, UpdateLogText(L"无法创建升级暂存目录", L"The update staging folder cannot be created"));
  stage.folder = work + "/";
  const std::string manifestPath = updateFolder + "/" + kStageManifestName;
  if (::lstat(manifestPath.c_str(), &info) != 0) {
    WriteUpdateLogF(UpdateLogText(L"解压配置文件 strIniFile = %ls, nFileCount = %d",
                                  L"Update list strIniFile = %ls, nFileCount = %d"),
                    StageWide(manifestPath).c_str(), -1);
    // Without a manifest the staging folder is returned empty, which the worker also reports as no
    // files. It is still the caller's to remove.
    return stage;
  }
  if (!S_ISREG(info.st_mode))
    return StageRefused(stage, UpdateLogText(L"升级配置文件不是普通文件，拒绝更新",
                                             L"The update list is not a plain file; the update is refused"));
  // Only success matters here, not the digest. From now on the manifest is read from the copy, so
  // the original can change without effect.
  if (StageCopyHashed(manifestPath, stage.folder + kStageManifestName).empty()) {
    return StageRefused(stage, UpdateLogText(L"无法读取升级配置文件，拒绝更新",
                                             L"The update list cannot be read; the update is refused"));
  }
  lIniFile manifest(stage.folder + kStageManifestName);
  stage.listed = manifest.readInteger("Summary", "Count", -1);
  WriteUpdateLogF(UpdateLogText(L"解压配置文件 strIniFile = %ls, nFileCount = %d",
                                L"Update list strIniFile = %ls, nFileCount = %d"),
                  StageWide(manifestPath).c_str(), stage.listed);
  std::vector<std::string> packages;
  // The count is the manifest's claim; an absent section reads "NULL" and is
  // passed over, so only the sections present are visited.
  for (const int n : manifest.numberedSections("File", stage.listed)) {
    const std::string section = "File" + std::to_string(n);
    std::string name = manifest.readString(section, "FileName", kStageNullText).substr(0, 259);
    WriteUpdateLogF(UpdateLogText(L"解压配置文件 strItem = %ls, strFileName = %ls",
                                  L"Update list strItem = %ls, strFileName = %ls"),
                    StageWide(section).c_str(), StageWide(name).c_str());
    if (name == kStageNullText) continue;
    // Converted before the check, so that "..\x" is judged as "../x" and not as one
    // harmless-looking component.
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name == kStageManifestName || !vexbase::IsSafeRelativePath(name) || name.back() == '/') {
      return StageRefused(stage, UpdateLogText(L"升级配置文件列出的文件名不安全，拒绝更新：",
                                               L"The update list names an unsafe file; the update is refused: ") +
                                     StageWide(name));
    }
    const std::string source = updateFolder + "/" + name;
    const std::string expected = StageLower(manifest.readString(section, "MD5", kStageNullText));
    // `info` is used again below to require a regular file, so it must still describe this source
    // when the copy is made.
    if (::lstat(source.c_str(), &info) != 0) {
      // The download passes over a file whose installed copy is current;
      // any other listed file missing would leave a tree of neither version.
      if (installFolder.empty() || PatchrunFileMd5(installFolder + name) != expected) {
        return StageRefused(stage, UpdateLogText(L"升级文件缺失，拒绝更新：",
                                                 L"A listed update file is missing; the update is refused: ") +
                                       StageWide(name));
      }
      WriteUpdateLogF(UpdateLogText(L"%ls 已是最新，不更新", L"%ls is current already and is not updated"),
                      StageWide(name).c_str());
      continue;
    }
    if (!StageMakeParents(stage.folder, name))
      return StageRefused(stage,
                          UpdateLogText(L"无法创建升级暂存目录", L"The update staging folder cannot be created"));
    if (!S_ISREG(info.st_mode) || StageCopyHashed(source, stage.folder + name) != expected) {
      return StageRefused(stage, UpdateLogText(L"升级文件校验失败，拒绝更新：",
                                               L"An update file failed its check; the update is refused: ") +
                                     StageWide(name));
    }
    // Unpacking waits until the whole list has been checked. A packaged file then replaces a
    // listed one of the same name, because the merge renames over it.
    if (StageEndsWith(name, ".zip")) packages.push_back(name);
  }
  // A package that does not unpack whole (truncated, damaged inside, an
  // entry that would leave the folder) refuses the whole update: installing
  // the rest would leave a client without the package's files.
  for (const std::string& name : packages) {
    const bool unpacked = UnpackUpdatePackage(stage.folder + name, work);
    WriteUpdateLogF(UpdateLogText(L"解压结果（%ls） bUpzip = %d", L"Unpacked (%ls) bUpzip = %d"),
                    StageWide(updateFolder + "/" + name).c_str(), unpacked ? 1 : 0);
    if (!unpacked)
      return StageRefused(stage,
                          UpdateLogText(L"升级包无法完整解压，拒绝更新：",
                                        L"The update package cannot be unpacked whole; the update is refused: ") +
                              StageWide(name));
  }
  return stage;
}
