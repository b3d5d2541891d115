#pragma once
// The MP4 file of a downloaded record, multiplexed from its side files:
// every frame is copied as it is, read through its index, which decides
// which bytes form a frame, which frames are skipped and what time each
// gets (continuous milliseconds from the first key picture; audio timed
// against it). The codec parameters come from FFmpeg's probe of each
// elementary file.
#include <atomic>
#include <cstdint>
#include <string>

#include "netlet/netlet.h"

namespace netlet {

// Where an index entry's timestamp stands against the last one taken:
// ahead (with 32-bit wrap-around), a restart of the source's clock (below
// 5 s while the last lay more than 5 s beyond it), or behind (skipped).
enum class IndexOrder { kAhead, kRestart, kBehind };
IndexOrder OrderOfTimestamp(uint32_t last, uint32_t timestamp);

struct ComposeInputs {
  std::string output;
  std::string video, videoIndex;
  std::string audio, audioIndex;  // empty or missing: no audio
  bool videoOnly = false;
};

// 0 when the MP4 file was written with at least one picture; 1 when the
// video side files are missing or hold fewer than 10 bytes, or FFmpeg
// could not make the file (each such failure is logged). Clearing `work`
// stops the run before the next frame (the file is then finished with
// what it has).
int SwitchToShow(const DownloadRecord& record, const ComposeInputs& inputs, const std::atomic<bool>& work);

}  // namespace netlet
