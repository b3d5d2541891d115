#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

// Every symbol the library defines in its dynamic table, by name.
std::set<std::string> DefinedDynamicSymbols(const std::string& library) {
  std::set<std::string> names;
  const std::string command = "nm -D --defined-only --format=posix '" + library + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return names;
  char line[4096];
  while (std::fgets(line, sizeof(line), pipe)) {
    const std::string text(line);
    names.insert(text.substr(0, text.find(' ')));
  }
  ::pclose(pipe);
  return names;
}

// Only the two factory exports leave the library; the pipeline, its codecs
// and the media kit it carries stay private to it.
TEST(VexWatermarkVisibility, OnlyTheFactoryExportsAreDefined) {
  EXPECT_EQ(DefinedDynamicSymbols(VEXWATERMARK_LIBRARY),
            (std::set<std::string>{"CreateVexWaterMarkInstance", "DestroyVexWaterMarkInstance"}));
  void* library = ::dlopen(VEXWATERMARK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  EXPECT_NE(::dlsym(library, "CreateVexWaterMarkInstance"), nullptr);
  EXPECT_NE(::dlsym(library, "DestroyVexWaterMarkInstance"), nullptr);
  ::dlclose(library);
}

}  // namespace
