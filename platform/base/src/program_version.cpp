/*
 * Reads and rewrites the version text kept in a section of an ELF executable, and answers the
 * options that show it. Reading a file and stamping an image in memory both find the section
 * through the same stream-based search, so they agree on what counts as a version resource.
 */
#include "vexor/base/program_version.h"

#include <elf.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace vexbase {
namespace {

template <typename Value>
bool ReadAt(std::istream& in, uint64_t offset, Value* value, size_t count = 1) {
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(value), static_cast<std::streamsize>(sizeof(Value) * count));
  return static_cast<bool>(in);
}

// Where the version resource lies in an ELF image: its offset and size;
// nothing when the image has none.
std::optional<std::pair<uint64_t, uint64_t>> VersionSectionIn(std::istream& in) {
  Elf64_Ehdr header{};
  // A file that could not be opened fails at this first read. The last test also refuses a header
  // without sections, so the index used below is valid.
  if (!ReadAt(in, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) ||
      header.e_shstrndx >= header.e_shnum) {
    return std::nullopt;
  }
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!ReadAt(in, header.e_shoff, sections.data(), sections.size())) return std::nullopt;
  const Elf64_Shdr& names = sections[header.e_shstrndx];
  if (names.sh_size > (1u << 20)) return std::nullopt;
  std::string table(names.sh_size, '\0');
  if (!ReadAt(in, names.sh_offset, table.data(), table.size())) return std::nullopt;
  for (const Elf64_Shdr& section : sections) {
    // The offset is checked first; the terminator that std::string keeps behind its data stops
    // strcmp even if the last name has none.
    if (section.sh_name >= table.size() || std::strcmp(table.c_str() + section.sh_name, kVersionSectionName) != 0) {
      continue;
    }
    // A NOBITS section takes no room in the file, so there would be no text to read.
    if (section.sh_type == SHT_NOBITS || section.sh_size == 0 || section.sh_size > 256) return std::nullopt;
    return std::make_pair(static_cast<uint64_t>(section.sh_offset), static_cast<uint64_t>(section.sh_size));
  }
  return std::nullopt;
}

}  // namespace

const char* BuildVersion() { return VEXOR_BUILD_VERSION; }

std::string VersionResourceOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const auto section = VersionSectionIn(in);
  if (!section) return {};
  std::string text(section->second, '\0');
  if (!ReadAt(in, section->first, text.data(), text.size())) return {};
  return text.substr(0, text.find('\0'));
}

bool StampVersionResource(std::string* image, const std::string& version) {
  std::istringstream in(*image);
  const auto section = VersionSectionIn(in);
  // The version must be shorter than the section to leave room for its NUL: 32 bytes hold at most
  // 31 characters.
  if (!section || version.size() >= section->second || section->first + section->second > image->size()) return false;
  std::string text = version;
  // Padding to the full size wipes the rest of a longer old version and keeps the image's length,
  // so no offset in it shifts.
  text.resize(section->second, '\0');
  image->replace(section->first, section->second, text);
  return true;
}

const std::string& ProgramVersion() {
  // Read once, on the first call; an empty resource counts as none.
  static const std::string version = [] {
    const std::string stamped = VersionResourceOf("/proc/self/exe");
    return stamped.empty() ? std::string(BuildVersion()) : stamped;
  }();
  return version;
}

bool AnswerInfoOption(int argc, char** argv, const char* program, const char* usage) {
  if (argc < 2) return false;
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage, stdout);
  } else if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s\n", program, ProgramVersion().c_str());
  } else {
    return false;
  }
  std::fflush(stdout);
  return true;
}

}  // namespace vexbase
