#pragma once
// What the two FFmpeg-based sources (the stream source and the audio-only
// source) share: the demuxer they open under an interrupt budget with TLS
// verification, the store of the codec contexts their headers name, the
// stop that aborts a blocking FFmpeg call before it joins the worker, and
// the making of header and packet samples.
#include <cstdint>

#include "CQZSourceBase.h"
#include "CodecContextStore.h"
#include "InterruptBudget.h"
#include "OpenOptions.h"

struct AVCodecContext;
struct AVDictionary;
struct AVFormatContext;
struct AVPacket;

namespace VEX_Common_HLS {

class CQZDemuxSource : public CQZSourceBase {
 public:
  // Also takes the CA file that TLS verification trusts.
  int32_t setOpenParam(const MediaSourceOpenParam* param) override;

 protected:
  // Starts the worker with the budget no longer aborted; false when the
  // thread did not start.
  bool StartWorker();
  // Stops the worker: its blocking FFmpeg call returns at once, then the
  // thread is joined.
  void StopWorker();
  // Opens `url` with `options` (freed here) under the budget and reads its
  // stream information; VMS_E_OPEN_FAILED when either fails.
  int32_t OpenDemuxer(const char* url, AVDictionary* options);
  // Closes the demuxer, if one is open.
  void CloseDemuxer();
  AVFormatContext* demuxer() const { return format_; }
  InterruptBudget& budget() { return budget_; }
  CodecContextStore& codecs() { return codecs_; }

  // A media header of `track` naming `context`, with its track information
  // (type and context set); null, logged, when either cannot be made.
  static QZMediaSample* NewTrackHeader(int32_t track, AVCodecContext* context);
  // The sample rate (8000 when unknown), channels and 16 bits of an audio
  // track's context.
  static void SetAudioFormat(QZMediaTrackInfo* info, const AVCodecContext* context);
  // A sample holding a copy of the packet's data; null, logged, when it
  // cannot be made.
  static QZMediaSample* NewPacketSample(const AVPacket* packet);
  // The packet's presentation time, else its decoding time, else 0.
  static int64_t PacketTime(const AVPacket* packet);

 private:
  AVFormatContext* format_ = nullptr;
  InterruptBudget budget_;
  TlsOpenHook tlsHook_;
  // The sources' destructors release the manager (with the header samples
  // that name these contexts) and the demuxer before the store goes.
  CodecContextStore codecs_;
};

}  // namespace VEX_Common_HLS
