/*
 * Turns generated media files into timed samples in a buffer manager. The Make functions write an
 * H.264 or mu-law file through ffmpeg, ReadAccessUnits and ReadBlocks cut such a file into
 * payloads, and the Add methods copy each payload into a sample with the caller's timestamp and
 * the next sequence number of its track. Reads and queries go straight to the same manager, so a
 * reader gets what the test queued. The order of the Add calls on a track fixes its sequence
 * numbers, so a header meant to precede the frames has to be added first.
 */
#include "scripted_source.h"

#include <cstdio>
#include <cstring>

#include "MediaBufferManagerFactory.h"
#include "player_fixture.h"
#include "vexor/testsupport/temp_dir.h"

namespace playertest {

namespace {
constexpr uint8_t kNalAccessUnitDelimiter = 9;
constexpr uint8_t kNalIdrSlice = 5;

// Offsets of the four-byte start codes that open a NAL unit of `type`.
std::vector<size_t> StartCodesOf(const std::vector<uint8_t>& data, uint8_t type) {
  std::vector<size_t> offsets;
  // The bound keeps data[i + 4], the byte after the start code, inside the file, so a start code
  // in the last four bytes is not counted.
  for (size_t i = 0; i + 4 < data.size(); ++i) {
    // The low five bits of that byte are the NAL type; the upper bits vary with the reference
    // priority and are masked off.
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 0 && data[i + 3] == 1 && (data[i + 4] & 0x1F) == type) {
      offsets.push_back(i);
    }
  }
  return offsets;
}

std::vector<uint8_t> ScriptedFileBytes(const std::string& path) {
  const std::string bytes = vextest::ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

QZMediaSample* NewScriptedHeader(uint32_t trackType, uint32_t codecType, uint32_t seq) {
  QZMediaSample* header = createMediaSample(0);
  header->flags = SAMPLE_FLAG_MEDIA_HEADER;
  header->avSeq = seq;
  header->trackInfo = createMediaTrackInfo(0);
  header->trackInfo->trackType = trackType;
  header->trackInfo->codecType = codecType;
  return header;
}

bool HoldsIdrSlice(const std::vector<uint8_t>& unit) {
  for (size_t i = 0; i + 3 < unit.size(); ++i) {
    // Matching the three-byte start code finds the four-byte form too, since that one only has a
    // zero in front. A slice byte of 0x65 gives 0x65 & 0x1F = 5 and counts as a key frame.
    if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1 && (unit[i + 3] & 0x1F) == kNalIdrSlice) return true;
  }
  return false;
}
}  // namespace

std::vector<AccessUnit> ReadAccessUnits(const std::string& path) {
  const std::vector<uint8_t> data = ScriptedFileBytes(path);
  const std::vector<size_t> starts = StartCodesOf(data, kNalAccessUnitDelimiter);
  std::vector<AccessUnit> units;
  for (size_t i = 0; i < starts.size(); ++i) {
    // A unit runs from its delimiter up to the next one, the last to the end of the file. With
    // delimiters at 0 and 900 in a 1500-byte file the units are 0 to 900 and 900 to 1500. Bytes
    // before the first delimiter belong to no unit, and a stream without delimiters gives none.
    const size_t end = i + 1 < starts.size() ? starts[i + 1] : data.size();
    AccessUnit unit;
    unit.bytes.assign(data.begin() + static_cast<std::ptrdiff_t>(starts[i]), data.begin() + static_cast<std::ptrdiff_t>(end));
    unit.key = HoldsIdrSlice(unit.bytes);
    units.push_back(std::move(unit));
  }
  return units;
}

bool MakeMarkedKeyFrameStream(const std::string& path, int width, int height, double seconds, int gop) {
  char arguments[512];
  // Equal -g and -keyint_min with scene cuts off put key frames at multiples of gop, the same
  // frames the drawbox expression paints red. Without B-frames the coded order is also the display
  // order, and aud=1 writes the delimiters ReadAccessUnits splits at.
  std::snprintf(arguments, sizeof arguments,
                "-f lavfi -i color=c=blue:s=%dx%d:r=25 -t %.3f "
                "-vf drawbox=c=red:t=fill:enable='eq(mod(n\\,%d)\\,0)' "
                "-c:v libx264 -g %d -keyint_min %d -sc_threshold 0 -bf 0 -pix_fmt yuv420p -x264-params aud=1 -f h264",
                width, height, seconds, gop, gop, gop);
  return Ffmpeg(arguments, path);
}

bool MakeSecondMarkedTone(const std::string& path, double seconds) {
  char arguments[256];
  // The test mod(t,1) < 0.08 passes the first 640 of each 8000 samples. Mu-law takes one byte a
  // sample, so a ReadBlocks size of 160 gives blocks of 20 ms.
  std::snprintf(arguments, sizeof arguments,
                "-f lavfi -i aevalsrc='if(lt(mod(t\\,1)\\,0.08)\\,0.25*sin(2*PI*440*t)\\,0)':s=8000:d=%.3f "
                "-c:a pcm_mulaw -f mulaw",
                seconds);
  return Ffmpeg(arguments, path);
}

std::vector<std::vector<uint8_t>> ReadBlocks(const std::string& path, size_t bytes) {
  const std::vector<uint8_t> data = ScriptedFileBytes(path);
  std::vector<std::vector<uint8_t>> blocks;
  // A block size of zero would never advance the offset, so it yields no blocks. A 1000-byte file
  // cut by 400 gives 400, 400 and 200.
  for (size_t offset = 0; bytes > 0 && offset < data.size(); offset += bytes) {
    const size_t end = offset + bytes < data.size() ? offset + bytes : data.size();
    blocks.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(offset), data.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return blocks;
}

ScriptedSource::ScriptedSource() : manager_(VEX_Common_HLS::MakeMediaBufferManager()) {}

ScriptedSource::~ScriptedSource() = default;

void ScriptedSource::AddVideoHeader() {
  // The header takes a number from the same counter as the frames: added first it is 0 and the
  // first access unit 1, which leaves no gap.
  QZMediaSample* header = NewScriptedHeader(QZ_TRACK_VIDEO, QZ_VIDEO_CODEC_H264, nextVideoSeq_++);
  manager_->addFrame(QZ_TRACK_VIDEO, header);
}

void ScriptedSource::AddVideo(const AccessUnit& unit, uint32_t timestamp) {
  QZMediaSample* sample = createMediaSample(static_cast<uint32_t>(unit.bytes.size()));
  std::memcpy(sample->data, unit.bytes.data(), unit.bytes.size());
  sample->timestamp = timestamp;
  sample->flags = unit.key ? SAMPLE_FLAG_KEY_FRAME : 0;
  sample->avSeq = nextVideoSeq_++;
  manager_->addFrame(QZ_TRACK_VIDEO, sample);
}

void ScriptedSource::AddG711Header(uint32_t sampleRate, uint16_t channels) {
  QZMediaSample* header = NewScriptedHeader(QZ_TRACK_AUDIO, QZ_AUDIO_CODEC_G711U, nextAudioSeq_++);
  header->trackInfo->sampleRate = sampleRate;
  header->trackInfo->channels = channels;
  header->trackInfo->sampleBits = 16;
  manager_->addFrame(QZ_TRACK_AUDIO, header);
}

void ScriptedSource::AddAudio(const std::vector<uint8_t>& bytes, uint32_t timestamp) {
  QZMediaSample* sample = createMediaSample(static_cast<uint32_t>(bytes.size()));
  std::memcpy(sample->data, bytes.data(), bytes.size());
  sample->timestamp = timestamp;
  sample->avSeq = nextAudioSeq_++;
  manager_->addFrame(QZ_TRACK_AUDIO, sample);
}

int32_t ScriptedSource::getSample(int32_t track, QZMediaSample* out) { return manager_->getFrame(track, out); }

int32_t ScriptedSource::getBufferInfo(int32_t* out) { return manager_->query(VMM_PID_BUFFER_INFO, out); }

int32_t ScriptedSource::getTrackTime(int32_t track, int32_t* out) {
  // Any other track returns 0 without a query and leaves *out as it was.
  if (track != QZ_TRACK_AUDIO && track != QZ_TRACK_VIDEO) return 0;
  return manager_->query(track == QZ_TRACK_VIDEO ? VMM_PID_VIDEO_LAST_TIME : VMM_PID_AUDIO_LAST_TIME, out);
}

int32_t ScriptedSource::getTrackInfo(int32_t track, int32_t* out) {
  if (track != QZ_TRACK_AUDIO && track != QZ_TRACK_VIDEO) return 0;
  return manager_->query(track == QZ_TRACK_VIDEO ? VMM_PID_VIDEO_TRACK_INFO : VMM_PID_AUDIO_TRACK_INFO, out);
}

int32_t ScriptedSource::flushTrack(int32_t track) { return manager_->flushTrack(track); }

}  // namespace playertest
