// The composition steps on real side files: ffmpeg-made H.264 pictures and
// A-law audio are written through the session's side-file writer with the
// timestamps, key flags and damage each row asks for; the AAC conversion
// and the MP4 file are read back with libavformat.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include <cloudsim/stream/stream_media.h>
#include <vexor/testsupport/temp_dir.h>

#include "media/aac_encoder.h"
#include "media/g711_to_aac.h"
#include "mp4_check.h"
#include "media/mp4_composer.h"
#include "netlet/netlet.h"
#include "records/side_files.h"

namespace netlet {
namespace {

using cloudsim::stream::MediaFrame;

constexpr int kNoPicture = -1;  // a damaged entry: it points past the data file

// Names the side files of one recording inside a temporary directory, so that the writer, the AAC
// conversion and the composer under test all work on the same paths.
struct ComposeFiles {
  explicit ComposeFiles(const vextest::TempDir& dir)
      : video(dir.File("r.h264")), videoIndex(dir.File("r_video.dat")), g711(dir.File("r.g711a")),
        g711Index(dir.File("r_g711a.dat")), aac(dir.File("r.aac")), aacIndex(dir.File("r_audio.dat")),
        mp4(dir.File("r.mp4")) {}
  std::string video, videoIndex, g711, g711Index, aac, aacIndex, mp4;
};

// Reads an index file up to the first entry that cannot be read. A file that does not exist gives
// an empty result, which the tests use to see that nothing was written.
std::vector<MediaIndexEntry> EntriesOf(const std::string& path) {
  std::vector<MediaIndexEntry> entries;
  UniqueFile index(std::fopen(path.c_str(), "rb"));
  MediaIndexEntry entry{};
  while (index && ReadIndexEntry(index.get(), &entry)) entries.push_back(entry);
  return entries;
}

// Holds a two-second test clip, split into pictures and audio blocks, and the files made from it.
// WriteVideo writes chosen pictures and remembers the last index entry, Record puts that entry
// into a download record, and Compose runs the composition up to it.
class NetletCompose : public ::testing::Test {
 protected:
  void SetUp() override {
    const cloudsim::stream::StreamMedia media =
        cloudsim::stream::MakeTestMedia(cloudsim::stream::VideoCodec::kH264, mediaDir_.path(), 2000);
    for (const MediaFrame& frame : media.frames) (frame.audio ? blocks_ : pictures_).push_back(frame);
    // The tests pick pictures by number, up to 24, without checking the range again.
    ASSERT_GE(pictures_.size(), 30u) << "ffmpeg made no clip";
    // Rows that begin with picture 1 rely on it not being a key picture.
    ASSERT_FALSE(pictures_[1].key);
  }

  // Writes the clip's pictures (by number) with the given timestamps.
  void WriteVideo(const std::vector<std::pair<int, uint32_t>>& frames) {
    SideStream video;
    ASSERT_TRUE(video.Open(files_.video, files_.videoIndex));
    // Continues the frame numbers of an earlier WriteVideo call: after entries 0 and 1 the next
    // picture gets number 2.
    video.SetLast(lastVideo_);
    for (const auto& [picture, timestamp] : frames) {
      if (picture == kNoPicture) {
        // Made by hand, because Append would store a matching offset. The entry takes the next
        // frame number but points to 1 TiB, far past the end of the data file.
        MediaIndexEntry damaged = video.Last();
        damaged.frameIndex += 1;
        damaged.offset = 1ull << 40;
        damaged.timestamp = timestamp;
        UniqueFile index(std::fopen(files_.videoIndex.c_str(), "ab"));
        ASSERT_TRUE(WriteIndexEntry(index.get(), damaged));
        // The damaged entry uses up its number, so the picture after it is counted on from there.
        video.SetLast(damaged);
        continue;
      }
      const MediaFrame& frame = pictures_[static_cast<size_t>(picture)];
      ASSERT_TRUE(video.Append(1, frame.key, frame.bytes.data(), frame.bytes.size(), timestamp));
    }
    lastVideo_ = video.Last();
  }

  DownloadRecord Record() const {
    DownloadRecord record = FreshDownloadRecord();
    record.lastVideoEntry = lastVideo_;
    return record;
  }

  // Returns the result of the composition: 0 when an MP4 was made, 1 when there was nothing to
  // compose. Without audio the audio paths in the inputs stay at their defaults.
  int Compose(const DownloadRecord& record, bool withAudio = false) {
    ComposeInputs inputs;
    inputs.output = files_.mp4;
    inputs.video = files_.video;
    inputs.videoIndex = files_.videoIndex;
    if (withAudio) {
      inputs.audio = files_.aac;
      inputs.audioIndex = files_.aacIndex;
    }
    return SwitchToShow(record, inputs, work_);
  }

  vextest::TempDir mediaDir_, dir_;
  // Built from dir_, so it must be declared after it: members are initialised in the order of
  // their declaration.
  ComposeFiles files_{dir_};
  std::vector<MediaFrame> pictures_, blocks_;
  MediaIndexEntry lastVideo_ = FreshDownloadRecord().lastVideoEntry;
  std::atomic<bool> work_{true};
};

TEST_F(NetletCompose, TheIndexDecidesWhichPicturesAreWrittenAndWhen) {
  struct Row {
    const char* name;
    std::vector<std::pair<int, uint32_t>> frames;  // picture number, timestamp
    int allowedEntries;                            // the record's last index + 1; -1: all
    int result;
    std::vector<long long> pts;
  };
  // Times count from the first key picture written. A fall from 900000 to 1200 is taken as a
  // restart and continues 1 ms later, so 1240 becomes 41; a fall of only 1000 drops the picture,
  // and 900040 is still measured from 900000. Across the 32-bit wrap, 744 is 1000 ms after
  // 4294967040, which gives 40 + 1000 = 1040.
  const Row rows[] = {
      {"starts_at_the_first_key_picture", {{1, 1000}, {2, 1040}, {3, 1080}, {0, 1120}, {1, 1160}}, -1, 0, {0, 40}},
      {"continuous_milliseconds", {{0, 1000}, {1, 1040}, {2, 1080}}, -1, 0, {0, 40, 80}},
      {"a_timestamp_restart_goes_on", {{0, 900000}, {1, 1200}, {2, 1240}}, -1, 0, {0, 1, 41}},
      {"a_step_back_is_skipped", {{0, 900000}, {1, 899000}, {2, 900040}}, -1, 0, {0, 40}},
      {"a_small_step_back_is_skipped", {{0, 3000}, {1, 2000}, {2, 3040}}, -1, 0, {0, 40}},
      {"entries_beyond_the_record_end_it", {{0, 1000}, {1, 1040}, {2, 1080}}, 2, 0, {0, 40}},
      {"a_damaged_entry_is_skipped", {{0, 1000}, {kNoPicture, 1040}, {2, 1080}}, -1, 0, {0, 80}},
      {"past_the_wrap_of_32_bits", {{0, 4294967000u}, {1, 4294967040u}, {2, 744}}, -1, 0, {0, 40, 1040}},
      {"no_key_picture_writes_nothing", {{1, 1000}, {2, 1040}}, -1, 1, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The writer appends to files that exist, so the files of the previous row must go, and the
    // frame numbers start again with them.
    for (const std::string& path : {files_.video, files_.videoIndex, files_.mp4}) std::filesystem::remove(path);
    lastVideo_ = FreshDownloadRecord().lastVideoEntry;
    WriteVideo(row.frames);
    DownloadRecord record = Record();
    // The record's last index is inclusive: 2 allowed entries give index 1, so the third picture
    // stays out although its entry is in the file.
    if (row.allowedEntries >= 0) record.lastVideoEntry.frameIndex = row.allowedEntries - 1;
    ASSERT_EQ(Compose(record), row.result);
    if (row.result != 0) continue;
    const testing::Mp4Facts mp4 = testing::ReadMp4(files_.mp4);
    ASSERT_EQ(mp4.streams.size(), 1u);
    ASSERT_TRUE(mp4.Video());
    EXPECT_EQ(mp4.Video()->ptsMs, row.pts);
    EXPECT_GE(mp4.Video()->keyPackets, 1);
  }
}

TEST_F(NetletCompose, MissingOrTinyVideoSideFilesComposeNothing) {
  EXPECT_EQ(Compose(Record()), 1);
  // Now both files exist, but the nine bytes of video hold no picture, and the result must be the
  // same as for missing files.
  vextest::WriteFile(files_.video, "123456789");
  vextest::WriteFile(files_.videoIndex, std::string(32, '\0'));
  EXPECT_EQ(Compose(Record()), 1);
  EXPECT_FALSE(std::filesystem::exists(files_.mp4));
}

TEST_F(NetletCompose, AClearedWorkFlagStopsTheRunBeforeTheNextFrame) {
  std::vector<std::pair<int, uint32_t>> frames;
  for (int i = 0; i < 10; ++i) frames.emplace_back(i, 1000 + 40 * i);
  WriteVideo(frames);
  // Cleared before the call, so the run has to stop ahead of its first picture.
  work_ = false;
  EXPECT_EQ(Compose(Record()), 1) << "nothing was composed";
  const testing::Mp4Facts mp4 = testing::ReadMp4(files_.mp4);
  // An MP4 without a video stream and one whose video stream is empty are both accepted.
  EXPECT_TRUE(!mp4.Video() || mp4.Video()->packets == 0);
}

// Offsets are 64-bit: a data file that passes 4 GiB (a sparse hole stands
// for the bytes of a long record) keeps exact entries, and the composition
// reads the pictures behind the hole.
TEST_F(NetletCompose, PicturesBeyondFourGiBAreIndexedAndComposed) {
  // The 7 makes the low half of the offset differ from zero, so an offset cut to 32 bits would
  // show up as 7.
  constexpr uint64_t kHole = (4ull << 30) + 7;
  WriteVideo({{0, 1000}, {1, 1040}});
  // Truncating to a larger size extends the file without writing data, and the next WriteVideo
  // appends behind that point.
  ASSERT_EQ(truncate(files_.video.c_str(), static_cast<off_t>(kHole)), 0);
  WriteVideo({{2, 1080}, {3, 1120}});
  const std::vector<MediaIndexEntry> entries = EntriesOf(files_.videoIndex);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[2].offset, kHole);
  EXPECT_EQ(entries[3].offset, kHole + pictures_[2].bytes.size());
  EXPECT_EQ(entries[3].frameIndex, 3);
  uint8_t bytes[kIndexEntryBytes];
  EncodeIndexEntry(entries[2], bytes);
  // The offset is stored in bytes 16 to 23, lowest byte first: 4 GiB + 7 has the low word 7 and
  // the high word 1.
  EXPECT_EQ(std::vector<uint8_t>(bytes + 16, bytes + 24), (std::vector<uint8_t>{7, 0, 0, 0, 1, 0, 0, 0}));
  ASSERT_EQ(Compose(Record()), 0);
  const testing::Mp4Facts mp4 = testing::ReadMp4(files_.mp4);
  ASSERT_TRUE(mp4.Video());
  EXPECT_EQ(mp4.Video()->ptsMs, (std::vector<long long>{0, 40, 80, 120}));
}

// Adds audio to the fixture: WriteAudio lays down G.711 side files from the clip, which the tests
// convert to AAC and, in one case, compose with pictures.
class NetletAacConversion : public NetletCompose {
 protected:
  // G.711 entries of the given sizes (bytes of the clip's A-law), each timed
  // at its first sample (8 samples a millisecond).
  void WriteAudio(const std::vector<uint32_t>& sizes, int damagedAt = -1) {
    std::string alaw;
    for (const MediaFrame& block : blocks_) alaw.append(block.bytes.begin(), block.bytes.end());
    SideStream audio;
    ASSERT_TRUE(audio.Open(files_.g711, files_.g711Index));
    audio.SetLast(FreshDownloadRecord().lastAudioEntry);
    size_t at = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
      // The modulo keeps the start at least 2048 bytes before the end of the clip's audio, so even
      // the largest size used, 1025, is cut in full however long the sequence grows.
      const std::string bytes = alaw.substr(at % (alaw.size() - 2048), sizes[i]);
      // One A-law byte is one sample, so entries of 320 bytes are 40 ms apart: 0, 40, 80 and so
      // on.
      const auto timestamp = static_cast<uint32_t>(at / 8);
      at += sizes[i];
      ASSERT_TRUE(audio.Append(0, false, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), timestamp));
    }
    if (damagedAt >= 0) {
      // Writes the whole index again with one offset moved to 8 GiB; frame number, size and
      // timestamp of that entry stay as they were.
      std::vector<MediaIndexEntry> entries = EntriesOf(files_.g711Index);
      entries[static_cast<size_t>(damagedAt)].offset = 1ull << 33;
      UniqueFile index(std::fopen(files_.g711Index.c_str(), "wb"));
      for (const MediaIndexEntry& entry : entries) ASSERT_TRUE(WriteIndexEntry(index.get(), entry));
    }
  }
};

TEST_F(NetletAacConversion, FramesAreConvertedUpToTheRecordsLastIndex) {
  struct Row {
    const char* name;
    std::vector<uint32_t> sizes;
    int lastIndex;  // the record's last audio index
    int channels;
    int damagedAt;
    bool result;
    int largestIndex;  // of an AAC entry; -1: none written
  };
  const std::vector<uint32_t> hundred(100, 320);
  // The rows hold both sides of the size limit, 1024 taken and 1025 skipped, and show that the
  // last index is inclusive: 49 converts entries 0 to 49.
  const Row rows[] = {
      {"every_frame", hundred, 99, 1, -1, true, 99},
      {"up_to_the_last_index", hundred, 49, 1, -1, true, 49},
      {"a_damaged_entry_is_skipped", hundred, 99, 1, 10, true, 99},
      {"frames_too_large_are_skipped", std::vector<uint32_t>(40, 1025), 39, 1, -1, false, -1},
      {"frames_of_1024_bytes_are_taken", std::vector<uint32_t>(40, 1024), 39, 1, -1, true, 39},
      {"no_channels_no_conversion", hundred, 99, 0, -1, false, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const std::string& path : {files_.g711, files_.g711Index, files_.aac, files_.aacIndex}) {
      std::filesystem::remove(path);
    }
    WriteAudio(row.sizes, row.damagedAt);
    DownloadRecord record = FreshDownloadRecord();
    record.nChannels = row.channels;
    record.lastAudioEntry.frameIndex = row.lastIndex;
    EXPECT_EQ(ConvertG711ToAac(record, files_.g711, files_.g711Index, files_.aac, files_.aacIndex), row.result);
    const std::vector<MediaIndexEntry> entries = EntriesOf(files_.aacIndex);
    if (row.largestIndex < 0) {
      EXPECT_TRUE(entries.empty());
      continue;
    }
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().frameIndex, row.largestIndex) << "the drained frames carry the last entry";
    const std::string aac = vextest::ReadFile(files_.aac);
    uint64_t offset = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].offset, offset);
      if (i > 0) {
        // Equal numbers are allowed, since the frames drained at the end repeat the number of the
        // last entry.
        EXPECT_GE(entries[i].frameIndex, entries[i - 1].frameIndex);
      }
      // One ADTS frame an entry, its length in its header.
      const auto* header = reinterpret_cast<const uint8_t*>(aac.data() + offset);
      EXPECT_EQ(header[0], 0xFF);
      EXPECT_EQ(header[1], 0xF1);
      // The 13-bit ADTS length is spread over three bytes: 2 bits, 8 bits and 3 bits. For 258 they
      // hold 0, 32 and 2, as 32 * 8 + 2 = 258. It counts the header too, so it must equal the
      // entry's size.
      EXPECT_EQ(((header[3] & 3u) << 11) | (header[4] << 3) | (header[5] >> 5), entries[i].size);
      // Timed at the frame's first sample: 1024 samples of 8 kHz apart,
      // the priming frame one frame before the first G.711 frame.
      if (row.damagedAt < 0) {
        // 1024 samples at 8 kHz last 128 ms, so the entries read -128, 0, 128. The cast stores the
        // first as 4294967168.
        EXPECT_EQ(entries[i].timestamp, static_cast<uint32_t>(128 * static_cast<int64_t>(i) - 128)) << i;
      }
      offset += entries[i].size;
    }
    // The entries cover the file to its end, with no bytes left over behind the last one.
    EXPECT_EQ(aac.size(), offset);
  }
}

TEST_F(NetletAacConversion, AacOfAnEarlierRunIsReplacedNotAppendedTo) {
  WriteAudio(std::vector<uint32_t>(100, 320));
  // Leftovers that are neither AAC nor valid entries; had the conversion appended to them, the
  // first new offset would be 5000 instead of 0.
  vextest::WriteFile(files_.aac, std::string(5000, 'x'));
  vextest::WriteFile(files_.aacIndex, std::string(64, 'y'));
  DownloadRecord record = FreshDownloadRecord();
  record.lastAudioEntry.frameIndex = 99;
  ASSERT_TRUE(ConvertG711ToAac(record, files_.g711, files_.g711Index, files_.aac, files_.aacIndex));
  const std::vector<MediaIndexEntry> first = EntriesOf(files_.aacIndex);
  ASSERT_TRUE(ConvertG711ToAac(record, files_.g711, files_.g711Index, files_.aac, files_.aacIndex));
  const std::vector<MediaIndexEntry> second = EntriesOf(files_.aacIndex);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front().offset, 0u);
  EXPECT_EQ(second.size(), first.size()) << "a second conversion leaves one copy of the audio";
}

TEST_F(NetletAacConversion, TheComposedAudioStartsWithTheFirstPicture) {
  std::vector<std::pair<int, uint32_t>> frames;
  for (int i = 0; i < 25; ++i) frames.emplace_back(i, static_cast<uint32_t>(40 * i));
  WriteVideo(frames);
  // 25 entries of 320 samples make 8000 samples, one second, matching 25 pictures 40 ms apart.
  WriteAudio(std::vector<uint32_t>(25, 320));
  DownloadRecord record = Record();
  record.lastAudioEntry.frameIndex = 24;
  ASSERT_TRUE(ConvertG711ToAac(record, files_.g711, files_.g711Index, files_.aac, files_.aacIndex));
  ASSERT_EQ(Compose(record, true), 0);
  const testing::Mp4Facts mp4 = testing::ReadMp4(files_.mp4);
  ASSERT_TRUE(mp4.Video() && mp4.Audio());
  EXPECT_EQ(mp4.Audio()->codec, "aac");
  ASSERT_GE(mp4.Audio()->ptsMs.size(), 2u);
  // Packet 0 is the priming frame, so the first real sound is in packet 1 and has to fall on the
  // first picture at 0.
  EXPECT_EQ(mp4.Audio()->ptsMs[1], 0);
  // One second is not a whole number of 128 ms AAC frames, so the length may be off by about one
  // frame.
  EXPECT_NEAR(mp4.Audio()->durationMs, 1000, 130);
}

}  // namespace
}  // namespace netlet
