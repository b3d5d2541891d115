// The load chain: libQZMediaPlayer, libQZHLSSource and libQZNetwork are
// loaded from the facade's own folder in that order. In a copy of the
// program folder that lacks one of them the chain stops there with its log
// line, and every creation of the facade fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "vexor/testsupport/temp_dir.h"

namespace facadetest {
namespace {

namespace fs = std::filesystem;

// The program folder's libraries and the probe, linked (or copied) into
// `folder`, without `missing`.
void CopyProgramFolder(const std::string& folder, const std::string& missing) {
  const fs::path bin = QZNATIVESDK_FOLDER;
  for (const fs::directory_entry& entry : fs::directory_iterator(bin)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || !name.ends_with(".so") || name == missing) continue;
    std::error_code error;
    fs::create_hard_link(entry.path(), fs::path(folder) / name, error);
    if (error) fs::copy_file(entry.path(), fs::path(folder) / name);
  }
  fs::copy_file(QZNATIVESDK_LOAD_PROBE, fs::path(folder) / "probe");
}

// What the probe printed, with the facade's debug lines (which end in no
// line break).
std::string RunProbe(const std::string& folder) {
  const std::string command = "env -u LD_LIBRARY_PATH VEXOR_DEBUG_OUTPUT=1 '" + folder + "probe' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string output;
  char buffer[4096];
  size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
  ::pclose(pipe);
  return output;
}

struct Chain {
  const char* missing;
  const char* logged;     // the failure line, or null
  const char* notLogged;  // a later step's failure line that must not come
  const char* creations;
};

TEST(FacadeLoad, AMissingLibraryStopsTheChainAndEveryCreationFails) {
  const Chain chains[] = {
      {"", nullptr, "failed to load", "create 1\ncreate 1\n"},
      {"libQZMediaPlayer.so", "failed to load media player dll!", "failed to load media source dll!",
       "create 0\ncreate 0\n"},
      {"libQZHLSSource.so", "failed to load media source dll!", "failed to load network dll!", "create 0\ncreate 0\n"},
      {"libQZNetwork.so", "failed to load network dll!", "failed to get", "create 0\ncreate 0\n"},
  };
  for (const Chain& chain : chains) {
    SCOPED_TRACE(std::string("without ") + chain.missing);
    vextest::TempDir folder;
    CopyProgramFolder(folder.path(), chain.missing);
    const std::string output = RunProbe(folder.path());
    std::string creations;
    for (size_t at = output.find("create "); at != std::string::npos; at = output.find("create ", at + 1)) {
      creations += output.substr(at, 9);
    }
    EXPECT_EQ(creations, chain.creations) << output;
    if (chain.logged) {
      EXPECT_NE(output.find(chain.logged), std::string::npos) << output;
    }
    EXPECT_EQ(output.find(chain.notLogged), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace facadetest
