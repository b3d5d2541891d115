// The update installer's staging of a downloaded update: a manifest
// (upgrademd5.ini, any text) and the files beside it in a private update
// folder, copied into a staging folder and kept only with the manifest's
// MD5, the listed ZIP packages unpacked from their checked copies.
//
// The input is the manifest, then files, each after a line "@@<name>" (the
// rest up to the next such line is its content). A file is written only
// under a plain relative name, so the harness itself never writes outside
// its folder; a name that a folder of the input already takes (or one under
// a file the input wrote) cannot stand on a disk and is left out. A manifest value "MD5=?" becomes the real MD5 of the file the
// section's FileName names, so inputs reach past the check. Whatever the
// input, nothing is staged outside the staging folder, nothing staged is a
// link, and the update folder is never changed.
#include <sys/stat.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fuzz_file.h"
#include "harness_fault.h"
#include "patchrun_app.h"
#include "update_stage.h"

// The staging logs through the update installer's log, which this program
// does not keep.
void WriteUpdateLog(const std::wstring&) {}
void WriteUpdateLogF(const wchar_t*, ...) {}
const wchar_t* UpdateLogText(const wchar_t* chinese, const wchar_t*) { return chinese; }

namespace {

constexpr char kFileMark[] = "\n@@";

struct StageInput {
  std::string manifest;
  std::vector<std::pair<std::string, std::string>> files;  // name, content
};

StageInput SplitStageInput(const std::string& text) {
  StageInput input;
  size_t at = text.find(kFileMark);
  input.manifest = text.substr(0, at);
  while (at != std::string::npos) {
    const size_t nameStart = at + sizeof(kFileMark) - 1;
    const size_t nameEnd = text.find('\n', nameStart);
    if (nameEnd == std::string::npos) break;
    const size_t next = text.find(kFileMark, nameEnd);
    const size_t end = next == std::string::npos ? text.size() : next;
    input.files.emplace_back(text.substr(nameStart, nameEnd - nameStart), text.substr(nameEnd + 1, end - nameEnd - 1));
    at = next;
  }
  return input;
}

// Letters, digits, '.', '_' and '-' in one or two components, never "." or
// "..": what the harness writes stays in its folder.
bool PlainStageName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name.front() == '/' || name.back() == '/') return false;
  int slashes = 0;
  for (const char c : name) {
    if (c == '/') {
      ++slashes;
    } else if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') {
      return false;
    }
  }
  if (slashes > 1) return false;
  for (const std::string& part : {name.substr(0, name.find('/')), name.substr(name.find('/') + 1)}) {
    if (part == "." || part == "..") return false;
  }
  return true;
}

// False when the path cannot be a file: its folder is a file, or a folder
// stands at its place.
bool WriteStageFile(const std::string& path, const std::string& content) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (error || std::filesystem::is_directory(path, error)) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) fuzz::HarnessFault("a plain file of the update folder could not be written");
  std::fwrite(content.data(), 1, content.size(), file);
  std::fclose(file);
  return true;
}

// The manifest with each "MD5=?" replaced by the MD5 of the file its
// section's FileName names in `folder`.
std::string WithRealDigests(const std::string& manifest, const std::string& folder) {
  std::string out;
  std::string named;
  size_t start = 0;
  while (start <= manifest.size()) {
    size_t end = manifest.find('\n', start);
    if (end == std::string::npos) end = manifest.size();
    std::string line = manifest.substr(start, end - start);
    if (line.rfind("FileName=", 0) == 0) named = line.substr(9);
    if (line == "MD5=?") line = "MD5=" + PatchrunFileMd5(folder + named);
    out += line;
    if (end < manifest.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

// Every entry under `folder`, with its size, links included as links.
std::map<std::string, uintmax_t> TreeOf(const std::string& folder) {
  std::map<std::string, uintmax_t> entries;
  std::error_code error;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder, error)) {
    const bool file = !item.is_symlink(error) && item.is_regular_file(error);
    entries[item.path().string()] = file ? item.file_size(error) : 0;
    if (item.is_symlink(error)) entries[item.path().string()] = UINTMAX_MAX;
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string parent = fuzz::MakeScratchFolder("stage");
  const std::string update = parent + "upd";
  const std::string work = parent + "work";
  std::error_code ignored;
  std::filesystem::remove_all(update, ignored);
  std::filesystem::remove_all(work, ignored);
  std::filesystem::create_directories(update);
  std::filesystem::create_directories(work);
  ::chmod(update.c_str(), 0700);
  ::chmod(work.c_str(), 0700);

  const StageInput input = SplitStageInput(std::string(reinterpret_cast<const char*>(data), size));
  for (const auto& [name, content] : input.files) {
    if (PlainStageName(name) && name != "upgrademd5.ini") WriteStageFile(update + "/" + name, content);
  }
  if (!WriteStageFile(update + "/upgrademd5.ini", WithRealDigests(input.manifest, update + "/"))) return 0;
  const std::map<std::string, uintmax_t> before = TreeOf(update);

  const UpdateStage stage = StageVerifiedUpdate(update, work, {});

  if (TreeOf(update) != before) std::abort();  // the update folder changed
  for (const auto& item : std::filesystem::directory_iterator(parent)) {
    const std::string name = item.path().filename().string();
    if (name != "upd" && name != "work") std::abort();  // staged beside its folders
  }
  for (const auto& [path, bytes] : TreeOf(work)) {
    if (bytes == UINTMAX_MAX) std::abort();  // a link was staged
  }
  if (!stage.folder.empty() && stage.folder.rfind(work + "/", 0) != 0) std::abort();
  return 0;
}
