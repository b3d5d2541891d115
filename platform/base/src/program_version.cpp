#include "vexor/base/program_version.h"

#include <elf.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace vexbase {
namespace {

template <typename Value>
bool ReadAt(std::ifstream& in, uint64_t offset, Value* value, size_t count = 1) {
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(value), static_cast<std::streamsize>(sizeof(Value) * count));
  return static_cast<bool>(in);
}

}  // namespace

const char* BuildVersion() { return VEXOR_BUILD_VERSION; }

std::string VersionResourceOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Elf64_Ehdr header{};
  if (!ReadAt(in, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) ||
      header.e_shstrndx >= header.e_shnum) {
    return {};
  }
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!ReadAt(in, header.e_shoff, sections.data(), sections.size())) return {};
  const Elf64_Shdr& names = sections[header.e_shstrndx];
  if (names.sh_size > (1u << 20)) return {};
  std::string table(names.sh_size, '\0');
  if (!ReadAt(in, names.sh_offset, table.data(), table.size())) return {};
  for (const Elf64_Shdr& section : sections) {
    if (section.sh_name >= table.size() || std::strcmp(table.c_str() + section.sh_name, kVersionSectionName) != 0) {
      continue;
    }
    if (section.sh_type == SHT_NOBITS || section.sh_size == 0 || section.sh_size > 256) return {};
    std::string text(section.sh_size, '\0');
    if (!ReadAt(in, section.sh_offset, text.data(), text.size())) return {};
    return text.substr(0, text.find('\0'));
  }
  return {};
}

const std::string& ProgramVersion() {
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
