// Each media library carries its own copy of the manager and the kit; none
// of their symbols may leave the library, or one copy could interpose the
// other's.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

#include "QZMediaBufferManager.h"

namespace {

struct ModuleCloser {
  void operator()(void* module) const { dlclose(module); }
};

TEST(MediaBufferVisibility, LibraryWithTheManagerBuiltInExportsNoneOfItsSymbols) {
  std::unique_ptr<void, ModuleCloser> module(dlopen(VEXMEDIABUFFER_PROBE, RTLD_NOW | RTLD_LOCAL));
  ASSERT_TRUE(module) << dlerror();
  auto create = reinterpret_cast<IQZMediaBufferManager* (*)()>(dlsym(module.get(), "vexmediabuffer_probe_create"));
  ASSERT_NE(nullptr, create);

  const char* hidden[] = {
      "_ZN14VEX_Common_HLS20QZMediaBufferManagerC1Ev",
      "_ZN14VEX_Common_HLS20QZMediaBufferManager8addFrameEiP13QZMediaSample",
      "_ZTVN14VEX_Common_HLS20QZMediaBufferManagerE",
      "_ZN14VEX_Common_HLS17CNetworkCondition9addSampleEjj",
      "_ZN14VEX_Common_HLS8CMemPool5allocEv",
      "_Z18releaseMediaSampleP13QZMediaSample",
      "_ZN17VEX_Common_Player10vex_CMutex4LockEv",
      "_ZN17VEX_Common_Player7vex_logENS_11VexLogLevelERKNS_12VexLogOriginEPKcz",
  };
  for (const char* name : hidden) EXPECT_EQ(nullptr, dlsym(module.get(), name)) << name;

  // The copy inside the module works on its own.
  std::unique_ptr<IQZMediaBufferManager> manager(create());
  QZMediaSample* sample = createMediaSample(4);
  sample->flags = SAMPLE_FLAG_KEY_FRAME;
  EXPECT_EQ(VMM_OK, manager->addFrame(QZ_TRACK_VIDEO, sample));
  int32_t count = 0;
  ASSERT_EQ(VMM_OK, manager->query(VMM_PID_VIDEO_TRACK_INFO, &count));
  EXPECT_EQ(1, count);
}

}  // namespace
