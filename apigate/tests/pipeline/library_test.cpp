// The shared library as the host loads it: its exports are visible, its
// internals are not.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

struct Library {
  // RTLD_NOW binds every undefined symbol during the load, so one that cannot be resolved makes
  // dlopen fail here and not in a later call. RTLD_LOCAL keeps the library's symbols out of the
  // global scope, so the tests reach them through this handle.
  void* handle = dlopen(APIGATE_LIBRARY_DIR "/libapigate.so", RTLD_NOW | RTLD_LOCAL);
  ~Library() {
    if (handle != nullptr) dlclose(handle);
  }
};

TEST(ApigateLibrary, ExportsAreVisibleAndInternalsHidden) {
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  for (const char* name : {"Sdk_Initalize", "Sdk_SetNotify", "Sdk_Free", "Sdk_Reset", "Sdk_GetDomain",
                           "Sdk_Login", "Sdk_Get_Store_List", "Get_StoreList", "Get_ChannelList",
                           "Sdk_Download_UrlFile", "Sdk_Download_DynamicFile", "Sdk_Upload_Statistics",
                           "Sdk_Stores_Have_Report", "Sdk_Login_Token"}) {
    EXPECT_NE(dlsym(library.handle, name), nullptr) << name;
  }
  // Mangled C++ names, such as ServerCodeToSdkCode(int). A changed signature changes the mangling,
  // and dlsym gives null for an unknown name too, so keep these spellings in step with the
  // functions.
  for (const char* name : {"_Z19ServerCodeToSdkCodei", "_ZN12CMainManager11GetInstanceEv", "_Z9UrlEncodeRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"}) {
    EXPECT_EQ(dlsym(library.handle, name), nullptr) << name;
  }
}

TEST(ApigateLibrary, HostCanStartAndFreeThePipeline) {
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  auto initialise = reinterpret_cast<int (*)()>(dlsym(library.handle, "Sdk_Initalize"));
  auto release = reinterpret_cast<void (*)()>(dlsym(library.handle, "Sdk_Free"));
  auto storeList = reinterpret_cast<int (*)(int)>(dlsym(library.handle, "Sdk_Get_Store_List"));
  ASSERT_TRUE(initialise && release && storeList);
  // Success is 1 here but 0 for the request export below.
  EXPECT_EQ(initialise(), 1);
  EXPECT_EQ(storeList(0), 0);
  release();
}

}  // namespace
