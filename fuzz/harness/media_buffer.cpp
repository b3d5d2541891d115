// The media buffer fed by a random sequence of producer and player calls:
// samples with any track, flags, timestamps, sequence numbers and sizes
// (media headers with codec descriptions among them), takes, flushes,
// resets, parameters and queries, while the manual clock moves on.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "MediaBufferManagerFactory.h"
#include "vexor/base/clock.h"

namespace {

constexpr uint32_t kMaxPayload = 4096;
// The same table serves setParam and query, so either call can meet any of these ids. The draw's
// upper bound comes from std::size, so an entry added here is picked up without further change.
constexpr int32_t kParams[] = {
    VMM_PID_MAX_CACHE_DURATION, VMM_PID_VIDEO_LAST_TIME, VMM_PID_AUDIO_LAST_TIME, VMM_PID_VIDEO_CACHE_DURATION,
    VMM_PID_AUDIO_CACHE_DURATION, VMM_PID_BUFFER_INFO, VMM_PID_VIDEO_TRACK_INFO, VMM_PID_AUDIO_TRACK_INFO,
    VMM_PID_TOTAL, VMM_PID_COUNT, VMM_PID_BLOCK_INFO, VMM_PID_BLOCK_ENTRY, 0};

// Builds one sample from the input and hands its ownership to the caller. A failed allocation
// aborts, so the result is never null. Only the payload's size is drawn; its bytes are not filled
// here.
QZMediaSample* MakeSample(FuzzedDataProvider& input) {
  const uint32_t size = input.ConsumeIntegralInRange<uint32_t>(0, kMaxPayload);
  QZMediaSample* sample = createMediaSample(size);
  if (!sample) std::abort();
  sample->timestamp = input.ConsumeIntegral<uint32_t>();
  sample->absTime = input.ConsumeIntegral<uint32_t>();
  sample->flags = input.ConsumeIntegral<uint32_t>();
  // Sequence numbers gather around the 32-bit wrap: either 0 to 64, or the same draw plus
  // 0xFFFFFFC0, where 63 gives 0xFFFFFFFF and 64 wraps to 0.
  sample->avSeq = input.ConsumeIntegralInRange<uint32_t>(0, 64) + (input.ConsumeBool() ? 0 : 0xFFFFFFC0u);
  if (sample->flags & SAMPLE_FLAG_MEDIA_HEADER) {
    QZMediaTrackInfo* info = createMediaTrackInfo(input.ConsumeIntegralInRange<uint32_t>(0, 64));
    if (!info) std::abort();
    // Drawn apart from the track the sample is later added to, so the two may disagree.
    info->trackType = input.ConsumeIntegralInRange<uint32_t>(0, 3);
    info->codecType = input.ConsumeIntegralInRange<uint32_t>(0, 6);
    info->sampleRate = input.ConsumeIntegral<uint32_t>();
    info->channels = input.ConsumeIntegral<uint16_t>();
    info->sampleBits = input.ConsumeIntegral<uint16_t>();
    // From here on the description is reachable only through the sample.
    sample->trackInfo = info;
  }
  return sample;
}

void CheckTaken(const QZMediaSample& taken) {
  // A copy handed out points at a payload of its stated size.
  if (taken.size > 0 && !taken.data) std::abort();
  if (taken.size > 0) {
    // The volatile read cannot be optimised away, so a sanitizer sees a payload shorter than its
    // stated size; a size of 10 reads data[9].
    volatile uint8_t last = taken.data[taken.size - 1];
    (void)last;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vexbase::ManualClock clock;
  vexbase::SetClock(&clock);
  FuzzedDataProvider input(data, size);
  const auto manager = VEX_Common_HLS::MakeMediaBufferManager();
  if (!manager) std::abort();
  IQZMediaBufferManager& buffer = *manager;
  // Each round consumes at least the byte that picks the track, so the loop ends. Draws made after
  // the input runs out give the low end of their range.
  while (input.remaining_bytes() > 0) {
    const int32_t track = input.ConsumeIntegralInRange<int32_t>(0, 4);
    // Of eight values, three add a sample, two take one, and one each goes to flush or reset, to
    // parameters, and to the clock.
    switch (input.ConsumeIntegralInRange<int>(0, 7)) {
      case 0:
      case 1:
      case 2: {
        QZMediaSample* sample = MakeSample(input);
        // Tracks 1 and 2 own the sample whatever the result; others leave it.
        if (buffer.addFrame(track, sample) != VMM_OK && track != QZ_TRACK_AUDIO && track != QZ_TRACK_VIDEO) {
          releaseMediaSample(sample);
        }
        break;
      }
      case 3:
      case 4: {
        QZMediaSample taken{};
        if (buffer.getFrame(track, &taken) == VMM_OK) CheckTaken(taken);
        break;
      }
      case 5:
        if (input.ConsumeBool()) {
          buffer.flushTrack(track);
        } else {
          buffer.reset();
        }
        break;
      case 6: {
        const int32_t id = kParams[input.ConsumeIntegralInRange<size_t>(0, std::size(kParams) - 1)];
        // Drawn before the choice of call, so query too starts with an arbitrary value in its
        // target.
        int32_t value = input.ConsumeIntegral<int32_t>();
        if (input.ConsumeBool()) {
          buffer.setParam(id, &value);
        } else {
          buffer.query(id, &value);
        }
        break;
      }
      default:
        clock.AdvanceMs(input.ConsumeIntegralInRange<uint32_t>(0, 5000));
        break;
    }
  }
  vexbase::SetClock(nullptr);
  return 0;
}
