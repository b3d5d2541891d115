#pragma once
// The recorder interface of the player: one object per recording, fed with
// the encoded frames the player plays and the descriptions of its decoders,
// composing an MP4 file on a worker thread of its own.
//
//   start, getParam   0, nothing done
//   close             ends the recording: frames still queued are written,
//                     the trailer follows, side files go, and a target that
//                     received no video frame is removed. 0 when the file
//                     got a video stream, else 1 (the watermark decorator:
//                     0, its file is finished when it is destroyed)
//   addSample         copies the sample (borrowed for the call)
//   setParam          one of the VMR_PID_ ids below; 0x80000001 for a null
//                     value, 0 for an id the recorder does not handle
#include <cstdint>

struct QZMediaSample;

// Track types handed with every frame.
constexpr int32_t RECORD_TRACK_AUDIO = 1;   // the player's own audio
constexpr int32_t RECORD_TRACK_VIDEO = 2;
constexpr int32_t RECORD_TRACK_AUDIO2 = 4;  // the audio of an attached audio-only player

// Record parameter ids; the value is passed by pointer.
constexpr int32_t VMR_PID_AUDIO_FORMAT = 0x2020001;    // RecordAudioFormat of the player
constexpr int32_t VMR_PID_AUDIO_CODEC = 0x2020002;     // int32: 1 AAC, 2 MP3, 3 G.711 A-law, 4 mu-law
constexpr int32_t VMR_PID_FILE = 0x2020004;            // NUL-terminated UTF-8 path ending in .mp4 / .MP4
constexpr int32_t VMR_PID_VIDEO_DECODER = 0x2020008;   // IVideoDecoder* itself
constexpr int32_t VMR_PID_AUDIO_DECODER = 0x2020010;   // IAudioDecoder* itself
constexpr int32_t VMR_PID_MEDIA_KINDS = 0x2020040;     // int32: 1 no audio cached, 2 audio cached
constexpr int32_t VMR_PID_AUDIO2_FORMAT = 0x2020080;   // RecordAudioFormat of the attached player
constexpr int32_t VMR_PID_AUDIO2_DECODER = 0x2020200;  // IAudioDecoder* of the attached player
constexpr int32_t VMR_PID_TARGET = 0x2020400;          // CRecord* receiving re-encoded video
constexpr int32_t VMR_PID_PICTURE = 0x2020800;         // RecordPicture

constexpr int32_t VMR_OK = 0;
constexpr int32_t VMR_E_FAIL = static_cast<int32_t>(0x80000001u);

// Results of addSample.
constexpr int32_t RECORD_QUEUED = 0;
constexpr int32_t RECORD_NULL_SAMPLE = 1;
constexpr int32_t RECORD_BEFORE_KEY_FRAME = 2;
constexpr int32_t RECORD_REFUSED = 3;

struct RecordAudioFormat {
  int32_t sampleRate;
  uint16_t channels;
  uint16_t bitsPerSample;
};
static_assert(sizeof(RecordAudioFormat) == 8);

// A decoded 4:2:0 picture of the player (after any overlay was drawn).
struct RecordPicture {
  const uint8_t* planes[3];
  int32_t lineSizes[3];
  int32_t formatCode;
  int64_t timestamp;  // ms, that of the sample it was decoded from
  int64_t reserved;
};

class CRecord {
 public:
  virtual ~CRecord() = default;
  virtual int32_t start() { return VMR_OK; }
  virtual int32_t close() = 0;
  virtual int32_t addSample(int32_t trackType, const QZMediaSample* sample) = 0;
  virtual int32_t setParam(int32_t id, void* value) = 0;
  virtual int32_t getParam(int32_t, void*) { return VMR_OK; }
};

// Each answers false and does nothing when *out is already set; else stores
// a new recorder (its worker running, where it has one) and answers true.
bool CreateMediaRecord(CRecord** out);
bool CreateRtmpRecord(CRecord** out);
bool CreateAttachRecord(CRecord** out);
bool CreateWatermarkRecord(CRecord** out);
// Destroys the recorder (which finishes its file) and clears the pointer.
void DestroyRecord(CRecord** record);
