#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

// Only the two factory exports leave the shared library; its sources, the
// buffer manager and the kit it carries stay private to it.
TEST(QZHlsSourceVisibility, OnlyTheFactoryExportsAreVisible) {
  void* library = ::dlopen(QZHLSSOURCE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  EXPECT_NE(::dlsym(library, "openMediaSource"), nullptr);
  EXPECT_NE(::dlsym(library, "closeMediaSource"), nullptr);
  for (const char* hidden : {"_ZN14VEX_Common_HLS15InterruptBudget17interruptCallbackEPv",
                             "_ZN14VEX_Common_HLS12MaskLocationERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE",
                             "_Z18releaseMediaSampleP13QZMediaSample"})
    EXPECT_EQ(::dlsym(library, hidden), nullptr) << hidden;
  ::dlclose(library);
}

}  // namespace
