#pragma once
// The unit in which encoded audio and video travel through the media stack:
// one sample per encoded frame or codec description. Every media library is
// built from this one definition; a sample crosses library boundaries as a
// pointer (into a buffer manager) or as a by-value copy (out of one).
//
// Ownership: a producer allocates the record, its payload and its track info
// with createMediaSample / createMediaTrackInfo and fills them. Adding it to a
// buffer manager on track 1 or 2 hands all of it to the manager. Releasing a
// sample frees the payload, the track info with its extra data, and the
// record; the borrowed codec context is never freed.
#include <cstdint>

struct AVCodecContext;

// Track numbers.
constexpr int32_t QZ_TRACK_AUDIO = 1;
constexpr int32_t QZ_TRACK_VIDEO = 2;
// A third kind that no buffer manager queues.
constexpr int32_t QZ_TRACK_UNQUEUED = 3;

// Sample flags.
constexpr uint32_t SAMPLE_FLAG_KEY_FRAME = 0x1;
constexpr uint32_t SAMPLE_FLAG_END_OF_STREAM = 0x4;
constexpr uint32_t SAMPLE_FLAG_MEDIA_HEADER = 0x8;
constexpr uint32_t SAMPLE_FLAG_NO_RENDER = 0x40;
// Both bits always travel together, on the first key frame after the device
// stream reconnected; readers test either bit with the key-frame bit.
constexpr uint32_t SAMPLE_FLAG_RECONNECT = 0x1200;

// Trailing zero bytes that producers feeding FFmpeg decoders add after the
// payload (not counted in `size`).
constexpr uint32_t QZ_SAMPLE_PAYLOAD_PADDING = 32;

// Codec description carried by a media-header sample.
struct QZMediaTrackInfo {
  uint32_t trackType;   // 1 audio, 2 video
  uint32_t codecType;   // video: 0 H.264, 1 H.265; audio: QZ_AUDIO_CODEC_*
  uint32_t sampleRate;  // Hz; 8000 when unknown; 0 for video
  uint16_t channels;
  uint16_t sampleBits;  // 16
  uint32_t extraSize;
  uint8_t* extraData;               // codec configuration bytes, owned
  AVCodecContext* codecContext;     // borrowed from the producer's demuxer
};

constexpr uint32_t QZ_VIDEO_CODEC_H264 = 0;
constexpr uint32_t QZ_VIDEO_CODEC_H265 = 1;
constexpr uint32_t QZ_AUDIO_CODEC_OTHER = 0;  // decodable only through codecContext
constexpr uint32_t QZ_AUDIO_CODEC_AAC = 1;
constexpr uint32_t QZ_AUDIO_CODEC_MP3 = 2;
constexpr uint32_t QZ_AUDIO_CODEC_G711A = 3;
constexpr uint32_t QZ_AUDIO_CODEC_G711U = 4;
constexpr uint32_t QZ_AUDIO_CODEC_OPUS = 5;  // decodable only through codecContext
constexpr uint32_t QZ_AUDIO_CODEC_NONE = 0x7FFFFFFF;

// A plain record, copied bit for bit.
struct QZMediaSample {
  uint32_t timestamp;  // media time in ms on the track's own time line
  uint32_t absTime;    // wall-clock seconds from the device stream; 0 unknown
  uint32_t flags;      // SAMPLE_FLAG_*
  QZMediaTrackInfo* trackInfo;  // meaningful only with SAMPLE_FLAG_MEDIA_HEADER
  uint32_t size;       // payload bytes; 0 without payload
  uint8_t* data;       // payload, owned; null without payload
  uint32_t avSeq;      // per-track sequence number assigned by the producer
};

// A zero-filled sample with a zero-filled payload of `payloadSize` bytes plus
// QZ_SAMPLE_PAYLOAD_PADDING (no payload when 0); null when out of memory.
QZMediaSample* createMediaSample(uint32_t payloadSize);
// A zero-filled track info with `extraSize` zero-filled extra bytes (none
// when 0); null when out of memory.
QZMediaTrackInfo* createMediaTrackInfo(uint32_t extraSize);
// Frees the payload, the track info with its extra data, and the record.
// Null does nothing.
void releaseMediaSample(QZMediaSample* sample);
