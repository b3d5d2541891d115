/*
 * Stands between netlet and the real watermark plug-in: a wrapper forwards each call, counts how
 * pushes fare and withholds packets for a set number of polls. Tests set the thresholds and read
 * the counts through one control object shared by all instances, so its poll count carries over
 * from one pass to the next unless it is reset.
 */
#include "slow_watermark_plugin.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include <vexwatermark/IVEXWaterMarks.h>

namespace netlet::testing {
namespace {

using Create = bool (*)(IVEXWaterMarks**);
using Destroy = void (*)(IVEXWaterMarks**);

template <typename Function>
Function RealExport(const char* name) {
  // RTLD_NEXT skips this program's own export of the same name, which would otherwise be found
  // first and call itself.
  void* real = dlsym(RTLD_NEXT, name);
  if (!real) {
    std::fprintf(stderr, "the plug-in library's %s is not linked\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(real);
}

class SlowStart final : public IVEXWaterMarks {
 public:
  explicit SlowStart(IVEXWaterMarks* real) : real_(real) {}
  ~SlowStart() override { RealExport<Destroy>("DestroyVexWaterMarkInstance")(&real_); }
  SlowStart(const SlowStart&) = delete;
  SlowStart& operator=(const SlowStart&) = delete;

  int32_t initDecoder(int32_t codec) override { return real_->initDecoder(codec); }
  int32_t start() override { return real_->start(); }
  int32_t setCallback(IVEXWaterMarkCallBack* callback) override { return real_->setCallback(callback); }
  int32_t setParam(WaterMarkParam param) override { return real_->setParam(param); }
  int32_t pushFrame(WaterMarkFrame frame) override {
    const int32_t result = real_->pushFrame(frame);
    if (result == kWaterMarkPushQueueFull) {
      ++SlowPlugin().refusedPushes;
    } else {
      ++SlowPlugin().acceptedPushes;
    }
    return result;
  }
  AVPacket* getPacket() override {
    SlowPluginControl& control = SlowPlugin();
    // Tested before the flag is cleared below, so the clearing poll itself is not counted, only
    // later ones.
    if (control.work && !*control.work) ++control.pollsAfterWorkCleared;
    // Counts from 1, so a clearWorkAtPoll of 0 never matches. With starvedPolls at 300, polls 1 to
    // 300 give null and 301 is the first to reach the real instance.
    const int poll = ++control.polls;
    if (control.work && poll == control.clearWorkAtPoll) *control.work = false;
    return poll <= control.starvedPolls ? nullptr : real_->getPacket();
  }
  int32_t stop() override { return real_->stop(); }
  int32_t clear() override { return real_->clear(); }

 private:
  IVEXWaterMarks* real_;
};

}  // namespace

SlowPluginControl& SlowPlugin() {
  static SlowPluginControl control;
  return control;
}

}  // namespace netlet::testing

// These take the place of the plug-in library's exports for netlet in this
// program; the real instance is made by the library's own.
extern "C" bool CreateVexWaterMarkInstance(IVEXWaterMarks** out) {
  using netlet::testing::RealExport;
  IVEXWaterMarks* real = nullptr;
  // On failure *out is left untouched.
  if (!RealExport<netlet::testing::Create>("CreateVexWaterMarkInstance")(&real)) return false;
  *out = new netlet::testing::SlowStart(real);
  return true;
}

extern "C" void DestroyVexWaterMarkInstance(IVEXWaterMarks** instance) {
  if (*instance) delete *instance;
}
