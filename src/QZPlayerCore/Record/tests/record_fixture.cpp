/*
 * Carries out the steps the recorder tests share: clips are made in the test's folder, read back
 * as packets and fed to a recorder in time order, and the folder is then checked for what the
 * recorder left. Make notes the name of each clip, and Leftovers takes those names away from the
 * folder's entries. A file put in the folder without Make therefore counts as a leftover.
 */
#include "record_fixture.h"

#include <algorithm>

#include "test_media.h"

namespace recordtest {

const char* const kH264Clip =
    "-f lavfi -i testsrc=size=320x240:rate=25 -t 2 -c:v libx264 -bf 0 -g 25 -pix_fmt yuv420p -f mpegts";
const char* const kH265Clip =
    "-f lavfi -i testsrc=size=320x240:rate=25 -t 2 -c:v libx265 -x265-params bframes=0:keyint=25:log-level=error "
    "-pix_fmt yuv420p -f mpegts";

std::string RecordTest::Make(const std::string& arguments, const std::string& name) {
  const std::string path = folder_.File(name);
  EXPECT_TRUE(playercore_test::MakeMedia(arguments, path)) << arguments;
  clips_.push_back(name);
  return path;
}

std::vector<MediaPacket> RecordTest::VideoOf(const std::string& clip) {
  SourceFile source(clip);
  std::vector<MediaPacket> packets = source.Packets();
  packets.erase(std::remove_if(packets.begin(), packets.end(), [](const MediaPacket& p) { return !p.video; }),
                packets.end());
  return packets;
}

std::unique_ptr<CRecord> RecordTest::Create(RecorderFactory factory) {
  CRecord* recorder = nullptr;
  EXPECT_TRUE(factory(&recorder));
  return std::unique_ptr<CRecord>(recorder);
}

void RecordTest::SetFile(CRecord& recorder, const std::string& path) {
  EXPECT_EQ(recorder.setParam(VMR_PID_FILE, const_cast<char*>(path.c_str())), VMR_OK);
}

void RecordTest::SetInt(CRecord& recorder, int32_t id, int32_t value) { recorder.setParam(id, &value); }

void RecordTest::SetFormat(CRecord& recorder, int32_t id, int32_t rate, uint16_t channels) {
  RecordAudioFormat format{rate, channels, 16};
  recorder.setParam(id, &format);
}

std::vector<int32_t> RecordTest::Feed(CRecord& recorder, std::vector<MediaPacket> video,
                                      std::vector<MediaPacket> audio, int32_t audioTrack) {
  // The list a packet came in decides its track, whatever its own flag said, because the two lists
  // are merged below.
  for (MediaPacket& packet : video) packet.video = true;
  for (MediaPacket& packet : audio) packet.video = false;
  std::vector<MediaPacket> all = std::move(video);
  all.insert(all.end(), audio.begin(), audio.end());
  // Video was put in first and the sort is stable, so at equal times, such as 40 and 40, video is
  // fed before audio, and packets of one track keep their order.
  std::stable_sort(all.begin(), all.end(),
                   [](const MediaPacket& a, const MediaPacket& b) { return a.timestamp < b.timestamp; });
  std::vector<int32_t> results;
  for (const MediaPacket& packet : all) {
    QZMediaSample sample = SampleOf(packet);
    // One result for each packet in the fed order, not in the order of the two lists. The sample
    // points into `all`, which is gone once Feed returns.
    results.push_back(recorder.addSample(packet.video ? RECORD_TRACK_VIDEO : audioTrack, &sample));
  }
  return results;
}

std::vector<std::string> RecordTest::Leftovers() const {
  std::vector<std::string> names = FolderEntries(folder_.path());
  names.erase(std::remove_if(names.begin(), names.end(),
                             [this](const std::string& name) {
                               return std::find(clips_.begin(), clips_.end(), name) != clips_.end();
                             }),
              names.end());
  return names;
}

std::vector<int64_t> Steps(const std::vector<int64_t>& times) {
  std::vector<int64_t> steps;
  // Starts at the second entry, so 0, 40, 80 gives 40, 40, and an empty or single-entry list gives
  // no steps.
  for (size_t i = 1; i < times.size(); ++i) steps.push_back(times[i] - times[i - 1]);
  return steps;
}

}  // namespace recordtest
