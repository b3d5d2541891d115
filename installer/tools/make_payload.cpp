// The build's payload step: from the programs it is given (and every
// library of ours they load, found beside them through their DT_NEEDED
// entries) and the data folders, it writes
//   setupmd5.ini  UTF-16LE with its byte-order mark, CR LF line ends, an
//                 empty first line, one [name] MD5=<32 hex> section per
//                 top-level program and library;
//   vexor.zip     "targetdir/" with the programs, libraries, data files
//                 (top level, not in the manifest), folders and setupmd5.ini;
//   system.zip    the folder entry "systemdir/" only;
//   stage/        the same tree, for the .deb.
// With --strip <strip program> the programs and libraries are taken
// stripped (of their symbol tables and comments), as a release ships them;
// the manifest's MD5s are those of the stripped files. Libraries are
// rw-r--r--, programs rwxr-xr-x. With --setup-ini <template> it writes
// setup.ini from the template with SpaceNeed set to what the installed tree
// takes on a disk (whole 4 KiB blocks), in megabytes (rounded up).
//
//   make_payload <out folder> <program>... [--data <file>]... [--folder <folder>]... [--strip <strip>] [--setup-ini <template>]
#include <corekit/md5.h>
#include <dirent.h>
#include <elf.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "zip_write.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The DT_NEEDED names of a 64-bit ELF file; empty for anything else.
std::vector<std::string> NeededLibraries(const std::string& bytes) {
  std::vector<std::string> needed;
  if (bytes.size() < sizeof(Elf64_Ehdr) || bytes.compare(0, 4, ELFMAG) != 0 || bytes[EI_CLASS] != ELFCLASS64)
    return needed;
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
  if (header->e_shoff == 0 || header->e_shoff + header->e_shnum * sizeof(Elf64_Shdr) > bytes.size()) return needed;
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + header->e_shoff);
  for (int i = 0; i < header->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNAMIC || sections[i].sh_link >= header->e_shnum) continue;
    const Elf64_Shdr& strings = sections[sections[i].sh_link];
    if (sections[i].sh_offset + sections[i].sh_size > bytes.size() || strings.sh_offset + strings.sh_size > bytes.size())
      continue;
    const auto* entries = reinterpret_cast<const Elf64_Dyn*>(bytes.data() + sections[i].sh_offset);
    for (size_t e = 0; e < sections[i].sh_size / sizeof(Elf64_Dyn); ++e) {
      if (entries[e].d_tag == DT_NEEDED && entries[e].d_un.d_val < strings.sh_size) {
        needed.emplace_back(bytes.c_str() + strings.sh_offset + entries[e].d_un.d_val);
      }
    }
  }
  return needed;
}

std::string Md5Hex(const std::string& bytes) {
  MD5 md5(bytes.data(), bytes.size());
  return md5.toString();
}

void Utf16LeAppend(std::string* out, const std::string& utf8) {
  for (const char16_t unit : vexbase::Utf8ToUtf16(utf8)) {
    *out += static_cast<char>(unit & 0xFF);
    *out += static_cast<char>(unit >> 8);
  }
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

// The bytes of `path` stripped by `strip` (run on a copy, the build's own
// file untouched); empty when stripping failed.
std::string StrippedBytes(const std::string& strip, const std::string& path, const std::string& scratch) {
  if (!WriteBytes(scratch, ReadBytes(path))) return {};
  std::vector<std::string> args = {strip, "--strip-unneeded", "--remove-section=.comment", "--remove-section=.note",
                                   scratch};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, strip.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::string bytes = ReadBytes(scratch);
  ::unlink(scratch.c_str());
  return bytes;
}

// A shared library of ours ("lib<name>.so[.<version>]"): loaded, never run.
bool IsSharedLibraryName(const std::string& name) {
  return name.rfind("lib", 0) == 0 && name.find(".so") != std::string::npos;
}

struct PayloadTree {
  std::vector<std::string> topFiles;  // full paths of programs and libraries
  std::vector<std::string> dataFiles; // full paths of top-level data files
  std::vector<std::string> folders;   // full paths of data folders
};

// Adds `path` and, recursively, the libraries it needs that lie beside it.
void AddWithLibraries(const std::string& path, std::set<std::string>* seen, PayloadTree* tree) {
  if (!seen->insert(path).second) return;
  tree->topFiles.push_back(path);
  for (const std::string& name : NeededLibraries(ReadBytes(path))) {
    const std::string beside = FolderOf(path) + "/" + name;
    struct stat info{};
    if (::stat(beside.c_str(), &info) == 0 && S_ISREG(info.st_mode)) AddWithLibraries(beside, seen, tree);
  }
}

bool AddFolderEntries(ZipArchiveWriter* zip, const std::string& folder, const std::string& prefix,
                      const std::string& stage) {
  if (!zip->AddFolder(prefix) || !vexbase::EnsureFolder(stage)) return false;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  bool ok = true;
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0) return false;
    if (S_ISDIR(info.st_mode)) {
      ok = AddFolderEntries(zip, path, prefix + name + "/", stage + name + "/") && ok;
    } else if (S_ISREG(info.st_mode)) {
      const std::string bytes = ReadBytes(path);
      ok = zip->Add(prefix + name, bytes, info.st_mode & 0755) && WriteBytes(stage + name, bytes) && ok;
    }
  }
  return ok;
}

// What the tree under `folder` takes on a disk of 4 KiB blocks: each file
// rounded up to whole blocks and each folder one block, so that a disk with
// SpaceNeed free really holds the installation.
uint64_t TreeDiskBytes(const std::string& folder) {
  constexpr uint64_t kBlock = 4096;
  uint64_t total = kBlock;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) total += TreeDiskBytes(path);
    else if (S_ISREG(info.st_mode)) total += (static_cast<uint64_t>(info.st_size) + kBlock - 1) / kBlock * kBlock;
  }
  ::closedir(dir);
  return total;
}

// setup.ini from its template, its SpaceNeed line set to `bytes` in
// megabytes, rounded up.
bool WriteSetupIni(const std::string& templatePath, uint64_t bytes, const std::string& target) {
  std::istringstream lines(ReadBytes(templatePath));
  std::string text;
  bool found = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("SpaceNeed=", 0) == 0) {
      line = "SpaceNeed=" + std::to_string((bytes + (1u << 20) - 1) >> 20);
      found = true;
    }
    text += line + "\n";
  }
  if (!found) std::cerr << "make_payload: " << templatePath << " has no SpaceNeed line\n";
  return found && WriteBytes(target, text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_payload <out folder> <program>... [--data <file>]... [--folder <folder>]...\n";
    return 2;
  }
  const std::string out = std::string(argv[1]) + "/";
  PayloadTree tree;
  std::set<std::string> seen;
  std::string strip;
  std::string setupTemplate;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--strip" && i + 1 < argc) strip = argv[++i];
    else if (arg == "--setup-ini" && i + 1 < argc) setupTemplate = argv[++i];
    else if (arg == "--folder" && i + 1 < argc) tree.folders.push_back(argv[++i]);
    else if (arg == "--data" && i + 1 < argc) tree.dataFiles.push_back(argv[++i]);
    else AddWithLibraries(arg, &seen, &tree);
  }
  const std::string stage = out + "stage/";
  if (!vexbase::EnsureFolder(stage)) return 1;
  std::string manifest = "\xFF\xFE";
  Utf16LeAppend(&manifest, "\r\n");
  ZipArchiveWriter program(out + "vexor.zip");
  bool ok = program.IsOpen() && program.AddFolder("targetdir/");
  for (const std::string& path : tree.topFiles) {
    const std::string name(vexbase::BaseName(path));
    const std::string bytes = strip.empty() ? ReadBytes(path) : StrippedBytes(strip, path, out + ".strip-" + name);
    if (bytes.empty()) std::cerr << "make_payload: could not read or strip " << path << "\n";
    const mode_t mode = IsSharedLibraryName(name) ? 0644 : 0755;
    Utf16LeAppend(&manifest, "[" + name + "]\r\nMD5=" + Md5Hex(bytes) + "\r\n");
    ok = !bytes.empty() && program.Add("targetdir/" + name, bytes, mode) && WriteBytes(stage + name, bytes) && ok;
    ::chmod((stage + name).c_str(), mode);
  }
  for (const std::string& path : tree.dataFiles) {
    const std::string name(vexbase::BaseName(path));
    struct stat info{};
    const bool present = ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    if (!present) std::cerr << "make_payload: missing data file " << path << "\n";
    const std::string bytes = ReadBytes(path);
    ok = present && program.Add("targetdir/" + name, bytes, 0644) && WriteBytes(stage + name, bytes) && ok;
  }
  for (const std::string& folder : tree.folders) {
    const std::string name(vexbase::BaseName(folder));
    ok = AddFolderEntries(&program, folder, "targetdir/" + name + "/", stage + name + "/") && ok;
  }
  ok = program.Add("targetdir/setupmd5.ini", manifest) && WriteBytes(stage + "setupmd5.ini", manifest) &&
       WriteBytes(out + "setupmd5.ini", manifest) && ok;
  ok = program.Close() && ok;
  if (!setupTemplate.empty()) ok = WriteSetupIni(setupTemplate, TreeDiskBytes(stage), out + "setup.ini") && ok;
  ZipArchiveWriter system(out + "system.zip");
  ok = system.AddFolder("systemdir/") && system.Close() && ok;
  if (!ok) std::cerr << "make_payload: could not write the payload in " << out << "\n";
  return ok ? 0 : 1;
}
