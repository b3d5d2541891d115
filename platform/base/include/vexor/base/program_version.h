#pragma once
// The product's version and the programs' common options.
//
// A program carries its version as a "resource": the section
// ".vexor.version" of its executable (VEXOR_PROGRAM_VERSION_RESOURCE
// places it), a NUL-terminated text that a release step may restamp
// without building again. ProgramVersion() reads it from the running
// executable; a program without one (a test program) has the build's
// version.
#include <string>
#include "vexor/base/export.h"

#define VEXOR_PROGRAM_VERSION_RESOURCE                                              \
  extern "C" __attribute__((section(".vexor.version"), used, visibility("hidden"))) \
  const char vexor_program_version_resource[32] = VEXOR_BUILD_VERSION

namespace vexbase {

inline constexpr char kVersionSectionName[] = ".vexor.version";

// The build's version ("4.9.1").
VEXBASE_API const char* BuildVersion();
// The running executable's version resource; the build's version when it
// has none or it cannot be read.
VEXBASE_API const std::string& ProgramVersion();
// The version resource of the executable `path`; empty when it has none.
VEXBASE_API std::string VersionResourceOf(const std::string& path);
// Writes `version` into the version resource of the executable's bytes
// `image`, as a release of that version restamps it; false (and `image`
// unchanged) when it has none or the version does not fit.
VEXBASE_API bool StampVersionResource(std::string* image, const std::string& version);

// The options every program answers without starting: "--help" prints
// `usage` and "--version" prints "<program> <version>", both to standard
// output. True (the program ends with exit code 0) when argv[1] is one of
// them; other arguments are the program's own.
VEXBASE_API bool AnswerInfoOption(int argc, char** argv, const char* program, const char* usage);

}  // namespace vexbase
