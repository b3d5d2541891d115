#pragma once
// A media source whose samples the test writes: a real buffer manager that
// the test fills with ffmpeg-made H.264 access units and G.711 audio blocks
// at the timestamps and moments it chooses, read by the player through the
// host's source table.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IQZMediaBufferManager.h"
#include "IQZMediaSource.h"

namespace playertest {

struct AccessUnit {
  std::vector<uint8_t> bytes;
  bool key = false;
};

// The access units of an Annex B H.264 file written with access unit
// delimiters (ffmpeg's libx264 with aud=1); empty when it cannot be read.
std::vector<AccessUnit> ReadAccessUnits(const std::string& path);

// An H.264 elementary stream at 25 frames a second, key frame every `gop`
// frames; key frames are red (0xFF0000) and every other frame blue
// (0x0000FF), so the window tells which kind was presented last.
bool MakeMarkedKeyFrameStream(const std::string& path, int width, int height, double seconds, int gop);

// G.711 mu-law at 8 kHz mono, silent but for a 440 Hz burst over the first
// 80 ms of every second, so a capture of the sound tells which second it
// heard.
bool MakeSecondMarkedTone(const std::string& path, double seconds);
// The file cut into blocks of `bytes` (the last one may be shorter).
std::vector<std::vector<uint8_t>> ReadBlocks(const std::string& path, size_t bytes);

class ScriptedSource : public IQZMediaSource {
 public:
  ScriptedSource();
  ~ScriptedSource() override;

  // Queues the H.264 media header (in-band parameter sets) on the video track.
  void AddVideoHeader();
  void AddVideo(const AccessUnit& unit, uint32_t timestamp);
  // Queues an audio media header for G.711 mu-law, 16-bit output.
  void AddG711Header(uint32_t sampleRate, uint16_t channels);
  void AddAudio(const std::vector<uint8_t>& bytes, uint32_t timestamp);

  int32_t open() override { return VMS_OK; }
  int32_t run() override { return VMS_OK; }
  int32_t pause() override { return VMS_OK; }
  int32_t resume() override { return VMS_OK; }
  int32_t stop() override { return VMS_OK; }
  int32_t reserved1() override { return VMS_OK; }
  int32_t reserved2(void*) override { return VMS_OK; }
  int32_t seekTo(const int32_t*) override { return VMS_OK; }
  int32_t getSample(int32_t track, QZMediaSample* out) override;
  int32_t setParam(int32_t, const void*) override { return VMS_OK; }
  int32_t getParam(int32_t, int32_t*) override { return VMS_OK; }
  int32_t getBufferInfo(int32_t* out) override;
  int32_t getTrackTime(int32_t track, int32_t* out) override;
  int32_t getTrackInfo(int32_t track, int32_t* out) override;
  int32_t flushTrack(int32_t track) override;

 private:
  std::unique_ptr<IQZMediaBufferManager> manager_;
  // The manager orders a track by sequence number and takes a video gap as
  // a loss; each track counts from 0.
  uint32_t nextVideoSeq_ = 0;
  uint32_t nextAudioSeq_ = 0;
};

}  // namespace playertest
