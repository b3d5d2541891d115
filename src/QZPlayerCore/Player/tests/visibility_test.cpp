// libQZMediaPlayer.so lets only its three exports out.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

TEST(QZMediaPlayerVisibility, OnlyTheThreeExportsAreDefinedFunctions) {
  // The dynamic table is what other modules can link against; leaving out undefined symbols keeps
  // each line at the three columns fscanf expects.
  const std::string command = std::string("nm -D --defined-only '") + QZMEDIAPLAYER_LIBRARY + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> functions;
  char address[64], kind[8], name[512];
  while (std::fscanf(pipe, "%63s %7s %511s", address, kind, name) == 3) {
    // T is a global function, W a weak one; exported data is not compared.
    if (std::string(kind) == "T" || std::string(kind) == "W") functions.insert(name);
  }
  ::pclose(pipe);
  EXPECT_EQ(functions, (std::set<std::string>{"createMediaPlayerInstance", "destroyMediaPlayerInstance",
                                               "destroyMediaPlayerResource"}));
}

}  // namespace
