// The client's way in: load the plug-in by its Windows name through the
// window layer, resolve the exports, call them, free it, twice over.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <set>
#include <string>

#include "vexHotsFlowFuse.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/windows.h"

namespace {

TEST(HotsFlowFuseLoading, LoadsCallsAndUnloadsTwice) {
  vextest::TempDir dir;
  const std::string floor = dir.File("floor.png");
  cv::imwrite(floor, cv::Mat(cv::Size(64, 48), CV_8UC3, cv::Scalar(1, 2, 3)));
  FishCadInfo info{};
  std::snprintf(info.cadImagePath, sizeof(info.cadImagePath), "%s", floor.c_str());
  info.realMapSize = {640, 480};
  for (int round = 0; round < 2; ++round) {
    HMODULE library = LoadLibraryW(L"vexHotsFlowFuse.dll");
    ASSERT_NE(library, nullptr) << VexLastLoadError();
    auto project = reinterpret_cast<VexFishHotsMap2CADProc>(GetProcAddress(library, "vexFishHotsMap2CAD"));
    auto fuse = reinterpret_cast<VexFishImgFuseProc>(GetProcAddress(library, "vexFishImgFuse"));
    auto version = reinterpret_cast<VexFishGetVersionProc>(GetProcAddress(library, "getVersion"));
    ASSERT_TRUE(project && fuse && version);
    char text[78];
    EXPECT_EQ(version(text, sizeof(text)), 77);
    FishCamera camera{};
    FishCadMap map{};
    EXPECT_EQ(project(info, &camera, 0, &map, 0), kFishOk);
    EXPECT_EQ(project(info, nullptr, 0, &map, 0), kFishBadArguments);
    const std::string out = dir.File("fused" + std::to_string(round) + ".png");
    EXPECT_EQ(fuse(info, &camera, 0, &map, 0, out.c_str()), kFishOk);
    EXPECT_EQ(cv::imread(out).size(), cv::Size(64, 48));
    EXPECT_EQ(FreeLibrary(library), TRUE);
    // Gone from the process: nothing of it can outlive the page that loaded it.
    EXPECT_EQ(::dlopen("libvexHotsFlowFuse.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
  }
}

TEST(HotsFlowFuseLoading, OnlyTheThreeExportsAreDefined) {
  const std::string command = std::string("nm -D --defined-only '") + VEXHOTSFLOWFUSE_LIBRARY + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> symbols;
  char address[64], kind[8], name[512];
  while (std::fscanf(pipe, "%63s %7s %511s", address, kind, name) == 3) {
    // The linker's own markers of the data segment are no exports.
    const std::string symbol = name;
    if (symbol != "_edata" && symbol != "_end" && symbol != "__bss_start") symbols.insert(symbol);
  }
  ::pclose(pipe);
  EXPECT_EQ(symbols, (std::set<std::string>{"getVersion", "vexFishHotsMap2CAD", "vexFishImgFuse"}));
}

}  // namespace
