#pragma once
// What the recorder tests share: a fresh folder, clips made by the ffmpeg
// program, and feeding a recorder the way the player does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "record/CRecord.h"
#include "record_media.h"
#include "vexor/testsupport/temp_dir.h"

namespace recordtest {

// ffmpeg arguments of the clips: 2 s of moving pictures, 320x240, 25 fps,
// one key frame a second, no B-frames, in MPEG-TS (Annex-B).
extern const char* const kH264Clip;
extern const char* const kH265Clip;

using RecorderFactory = bool (*)(CRecord**);

class RecordTest : public ::testing::Test {
 protected:
  // Makes `name` in the folder with "ffmpeg <arguments> <file>".
  std::string Make(const std::string& arguments, const std::string& name);
  // The video packets of a clip.
  std::vector<MediaPacket> VideoOf(const std::string& clip);
  std::unique_ptr<CRecord> Create(RecorderFactory factory);
  void SetFile(CRecord& recorder, const std::string& path);
  void SetInt(CRecord& recorder, int32_t id, int32_t value);
  void SetFormat(CRecord& recorder, int32_t id, int32_t rate, uint16_t channels);
  // Feeds the packets (track 2 for video, `audioTrack` for audio) in the
  // order of their timestamps; the results of addSample.
  std::vector<int32_t> Feed(CRecord& recorder, std::vector<MediaPacket> video, std::vector<MediaPacket> audio,
                            int32_t audioTrack = RECORD_TRACK_AUDIO);
  std::string Target() const { return folder_.File("rec.mp4"); }
  // What is left in the folder besides the clips.
  std::vector<std::string> Leftovers() const;

  vextest::TempDir folder_;
  std::vector<std::string> clips_;
};

// Every step between successive timestamps.
std::vector<int64_t> Steps(const std::vector<int64_t>& times);

}  // namespace recordtest
