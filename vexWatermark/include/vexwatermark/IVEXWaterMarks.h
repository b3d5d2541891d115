#pragma once
// The watermark plug-in's boundary: it takes encoded H.264 or H.265 frames,
// burns one or two images into the pictures and hands back H.264 packets.
// The host creates an instance per recording with CreateVexWaterMarkInstance
// and drives it from one thread at a time: initDecoder, start, setCallback,
// setParam, then pushFrame/getPacket per frame, and stop, clear and
// DestroyVexWaterMarkInstance at the end.
#include <cstddef>
#include <cstdint>

struct AVPacket;

// One watermark image and where it goes.
struct WaterMarkParam {
  // NUL-terminated path of the image file; empty when there is none. The
  // host may wrap it in filter-graph quoting (a backslash and an apostrophe
  // on each side); the plug-in escapes the path itself, so any file name
  // stays one file name.
  char path[1024];
  // Per-frame image: size of the cut-out. Base image: its size; when it
  // equals the video's, the image is laid on unscaled, otherwise it is
  // scaled to the video.
  int32_t width;
  int32_t height;
  // Top-left corner of the cut-out within the per-frame image.
  int32_t cropX;
  int32_t cropY;
  // Where the cut-out's top-left corner goes on the video.
  int32_t posX;
  int32_t posY;
  // Not used in the overlay, but a change of it counts as a new parameter.
  int32_t reserved1;
  // Ignored (the host puts its frame number here).
  int32_t reserved2;
};
static_assert(sizeof(WaterMarkParam) == 1056);
static_assert(offsetof(WaterMarkParam, width) == 1024);
static_assert(offsetof(WaterMarkParam, cropX) == 1032);
static_assert(offsetof(WaterMarkParam, posX) == 1040);
static_assert(offsetof(WaterMarkParam, reserved1) == 1048);
static_assert(offsetof(WaterMarkParam, reserved2) == 1052);

// One encoded frame, owned by the caller.
struct WaterMarkVideoFrame {
  // Presentation time stamp in milliseconds, carried to the output packet.
  uint32_t pts;
  // 0 on input; ignored by the plug-in.
  uint32_t flags;
  // Bytes at `data`.
  int32_t size;
  // The host's running frame number; ignored by the plug-in.
  int32_t index;
  // One access unit of H.264 or H.265 in Annex B form.
  uint8_t* data;
  // Null; ignored.
  void* extra;
};
using WaterMarkData = WaterMarkVideoFrame;

// A frame with the parameter of its per-frame image, passed by value.
struct WaterMarkFrame {
  WaterMarkParam param;
  WaterMarkVideoFrame* frame;
};

// Codes of IVEXWaterMarkCallBack::OnWaterMarkNotify.
enum WaterMarkEvent : int32_t {
  kWaterMarkStarted = 101,        // "water mark start!", from start
  kWaterMarkEncoderError = 102,   // "encoder create error!", from the worker
  kWaterMarkStopped = 103,        // "water mark stop!", from stop and destruction
  kWaterMarkFrameDropped = 104,   // "water mark frame dropped!", from the worker:
                                  // one frame failed to decode, filter or encode
};

// Results of IVEXWaterMarks::pushFrame besides 0 (queued).
enum WaterMarkPushResult : int32_t {
  kWaterMarkPushBadFrame = -1,   // no frame, no bytes, or a size out of range
  kWaterMarkPushQueueFull = -2,  // too many frames waiting: collect packets, push again
};

class IVEXWaterMarkCallBack {
 public:
  virtual ~IVEXWaterMarkCallBack() = default;
  // `text` is valid only during the call.
  virtual void OnWaterMarkNotify(int32_t code, const char* text) = 0;
};

class IVEXWaterMarks {
 public:
  // Stops a started instance, notifies 103 and releases everything.
  virtual ~IVEXWaterMarks() = default;
  // 1 H.264 or 2 H.265: replaces the decoder and answers 1. Any other code
  // releases the decoder and answers -1.
  virtual int32_t initDecoder(int32_t codec) = 0;
  // Starts the worker of a stopped instance and notifies 101; answers -1.
  virtual int32_t start() = 0;
  // Null clears the callback; answers 0.
  virtual int32_t setCallback(IVEXWaterMarkCallBack* callback) = 0;
  // Adds a base image; only the first one given is used. Answers 0.
  virtual int32_t setParam(WaterMarkParam param) = 0;
  // Copies the frame's bytes and parameter into the input queue: 0, or a
  // WaterMarkPushResult when nothing was queued.
  virtual int32_t pushFrame(WaterMarkFrame frame) = 0;
  // The oldest output packet, or null when none is ready. A packet returned
  // stays valid until a later call returns another one or the instance goes.
  virtual AVPacket* getPacket() = 0;
  // Stops the worker, waits for it, notifies 103; answers -1. Every frame
  // pushed before comes out as a packet first: the frames still queued and
  // the pictures the decoder and encoder held (clear and destruction drop
  // what is queued instead).
  virtual int32_t stop() = 0;
  // Stops the worker if it runs, then drops every queued frame and packet
  // and releases the filter graph, the decoder and the encoder; answers 1.
  // A new initDecoder is needed before frames can be processed again.
  virtual int32_t clear() = 0;
};

extern "C" {
// Stores a new, stopped instance through `out`: true, or false with nothing
// stored.
__attribute__((visibility("default"))) bool CreateVexWaterMarkInstance(IVEXWaterMarks** out);
// Destroys the instance `*instance` names (nothing when null); the caller's
// pointer is left as it is.
__attribute__((visibility("default"))) void DestroyVexWaterMarkInstance(IVEXWaterMarks** instance);
}
