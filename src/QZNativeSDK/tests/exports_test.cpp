// The media libraries and the plug-ins export exactly their names: the
// dynamic symbol table of each (as the loader sees it) defines those and
// nothing else, and each name resolves through the window layer's
// GetProcAddress as a loader finds it.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "vexor/base/text.h"
#include "vexor/win32/windows.h"

namespace facadetest {
namespace {

// Every name the library defines in its dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols(const std::string& library) {
  std::set<std::string> names;
  const std::string command = "nm -D --defined-only --format=posix '" + library + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return names;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    const std::string text(line);
    names.insert(text.substr(0, text.find(' ')));
  }
  ::pclose(pipe);
  return names;
}

struct Library {
  const char* file;
  std::set<std::string> exports;
};

TEST(MediaExports, EachLibraryDefinesExactlyItsExports) {
  const Library libraries[] = {
      {"libQZNetwork.so", {"createQZNetworkInstance", "destroyQZNetworkInstance"}},
      {"libQZHLSSource.so", {"openMediaSource", "closeMediaSource"}},
      {"libQZMediaPlayer.so", {"createMediaPlayerInstance", "destroyMediaPlayerInstance", "destroyMediaPlayerResource"}},
      {"libQZNativeSDK.so", {"CreateQZNativeSDKInstance", "DestroyQZNativeSDKInstance"}},
      {"libvexWatermark.so", {"CreateVexWaterMarkInstance", "DestroyVexWaterMarkInstance"}},
      {"libvexHotsFlowFuse.so", {"vexFishHotsMap2CAD", "vexFishImgFuse", "getVersion"}},
  };
  for (const Library& library : libraries) {
    const std::string path = std::string(MEDIA_LIBRARY_FOLDER) + "/" + library.file;
    EXPECT_EQ(DefinedDynamicSymbols(path), library.exports) << library.file;
    HMODULE module = LoadLibraryW(vexbase::Utf8ToWide(path).c_str());
    ASSERT_NE(module, nullptr) << VexLastLoadError();
    for (const std::string& name : library.exports) {
      EXPECT_NE(GetProcAddress(module, name.c_str()), nullptr) << library.file << ": " << name;
    }
    FreeLibrary(module);
  }
}

}  // namespace
}  // namespace facadetest
