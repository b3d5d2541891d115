// The load chain: libQZMediaPlayer, libQZHLSSource and libQZNetwork are
// loaded from the facade's own folder in that order. In a copy of the
// program folder that lacks one of them the chain stops there with its log
// line; the facade is still created, and every channel it is then asked
// for fails its creation for want of the missing library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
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

// Whether `output` holds a debug line whose text is exactly `text` (a
// pattern): the next line's tag, a line break or the end follows it.
bool HasWholeLine(const std::string& output, const std::string& text) {
  return std::regex_search(output, std::regex(text + "(VEX|\\n|$)"));
}

struct Chain {
  const char* missing;
  const char* logged;     // the failure line's whole text (a pattern), or null
  const char* notLogged;  // a later step's failure line that must not come
  const char* elementFailure;  // what a link element's creation logs, or null
};

TEST(FacadeLoad, AMissingLibraryStopsTheChainAndEveryChannelCreationFails) {
  const Chain chains[] = {
      {"", nullptr, "failed to load", nullptr},
      {"libQZMediaPlayer.so", "failed to load media player dll! error = 0x[0-9a-f]+", "failed to load media source dll!",
       "CreateMediaSouce can not get dll instance"},
      {"libQZHLSSource.so", "failed to load media source dll!", "failed to load network dll!",
       "CreateMediaSouce can not get dll instance"},
      {"libQZNetwork.so", "failed to load network dll!", "failed to get", nullptr},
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
    EXPECT_EQ(creations, "create 1\ncreate 1\n") << output;
    if (chain.elementFailure) {
      EXPECT_NE(output.find(chain.elementFailure), std::string::npos) << output;
      EXPECT_EQ(output.find("link 1"), std::string::npos) << output;
    } else {
      EXPECT_EQ(output.find("can not get dll instance"), std::string::npos) << output;
    }
    if (chain.logged) {
      EXPECT_TRUE(HasWholeLine(output, chain.logged)) << output;
    }
    EXPECT_EQ(output.find(chain.notLogged), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace facadetest
