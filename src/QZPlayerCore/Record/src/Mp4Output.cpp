/*
 * Drives FFmpeg's muxer through one fixed order: Open, AddStream for the tracks, WriteHeader,
 * Write for the frames, Finish. The state members enforce it: streams are refused once the header
 * is written, and frames are refused before that. Write passes a frame to Send only when its
 * successor arrives, and Finish sends what is still held.
 */
#include "Mp4Output.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "mediakit/vex_log.h"

namespace {
constexpr AVRational kMilliseconds{1, 1000};
}

Mp4Output::~Mp4Output() { Finish(); }

bool Mp4Output::Open(const std::string& path) {
  if (context_) return false;
  if (avformat_alloc_output_context2(&context_, nullptr, nullptr, path.c_str()) < 0 || !context_) {
    context_ = nullptr;
    VEX_ERROR("Can't Create Muxer Context!\n");
    return false;
  }
  packet_ = av_packet_alloc();
  path_ = path;
  return true;
}

int Mp4Output::AddStream(const AVCodecParameters& parameters) {
  if (!context_ || headerWritten_) return -1;
  // A codec the container cannot hold would fail the header, and with it
  // the whole recording; such a stream is left out instead.
  if (avformat_query_codec(context_->oformat, parameters.codec_id, FF_COMPLIANCE_NORMAL) != 1) {
    VEX_WARNING("%s cannot be stored in %s, the stream is left out\n", avcodec_get_name(parameters.codec_id),
                context_->oformat->name);
    return -1;
  }
  AVStream* stream = avformat_new_stream(context_, nullptr);
  if (!stream) return -1;
  if (avcodec_parameters_copy(stream->codecpar, &parameters) < 0) return -1;
  // A tag copied from another container may not be valid in this one; 0 lets the muxer choose its
  // own.
  stream->codecpar->codec_tag = 0;
  // Only a request: writing the header may replace it, which is why Send reads the stream's time
  // base again.
  stream->time_base = kMilliseconds;
  return stream->index;
}

bool Mp4Output::WriteHeader() {
  if (!context_ || !packet_) return false;
  if (!(context_->oformat->flags & AVFMT_NOFILE)) {
    if (avio_open(&context_->pb, path_.c_str(), AVIO_FLAG_WRITE) < 0) {
      VEX_ERROR("Could not open output file: %s\n", path_.c_str());
      return false;
    }
    // Set before the header is tried, so a target left by a failed header still counts as created.
    fileCreated_ = true;
  }
  const int result = avformat_write_header(context_, nullptr);
  if (result < 0) {
    VEX_ERROR("Error occurred when opening output file %d\n", result);
    return false;
  }
  headerWritten_ = true;
  return true;
}

bool Mp4Output::Write(int stream, RecordFrame&& frame) {
  if (!headerWritten_ || stream < 0 || stream >= static_cast<int>(context_->nb_streams)) return false;
  if (held_.size() < context_->nb_streams) held_.resize(context_->nb_streams);
  Held& held = held_[static_cast<size_t>(stream)];
  bool sent = true;
  if (held.present) {
    // Frames at 1000 and 1040 ms give the first one 40 ms. Widening to 64 bits keeps a step
    // backwards negative instead of wrapping.
    held.lastDuration = static_cast<int64_t>(frame.timestamp) - held.frame.timestamp;
    // The result concerns the earlier frame; the new one is held either way.
    sent = Send(stream, held.frame, held.lastDuration);
  }
  held.frame = std::move(frame);
  held.present = true;
  return sent;
}

bool Mp4Output::Send(int stream, const RecordFrame& frame, int64_t durationMs) {
  const AVRational timeBase = context_->streams[stream]->time_base;
  const auto rounding = static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX);
  // The packet only borrows the payload. It carries no buffer reference, so FFmpeg copies the data
  // it has to keep after the call.
  packet_->data = const_cast<uint8_t*>(frame.payload.data());
  packet_->size = static_cast<int>(frame.payload.size());
  packet_->pts = av_rescale_q_rnd(frame.timestamp, kMilliseconds, timeBase, rounding);
  packet_->dts = packet_->pts;
  // With a time base of 1/16000, for example, 40 ms become 640 units.
  packet_->duration = av_rescale_q_rnd(durationMs, kMilliseconds, timeBase, rounding);
  packet_->pos = -1;
  packet_->stream_index = stream;
  packet_->flags = frame.key ? AV_PKT_FLAG_KEY : 0;
  const int result = av_interleaved_write_frame(context_, packet_);
  av_packet_unref(packet_);
  if (result < 0) {
    VEX_WARNING("Error muxing %s packet ret=%d pts:%u\n", frame.trackType == 2 ? "video" : "audio", result,
                frame.timestamp);
    return false;
  }
  return true;
}

// A second call returns at once, so the destructor may follow an explicit Finish.
void Mp4Output::Finish() {
  if (!context_) return;
  if (headerWritten_) {
    // These frames must go out before the trailer. After frames at 0, 40 and 80 ms, the last one
    // gets 40 ms; a stream's only frame gets 0.
    for (size_t stream = 0; stream < held_.size(); ++stream)
      if (held_[stream].present) Send(static_cast<int>(stream), held_[stream].frame, held_[stream].lastDuration);
    av_write_trailer(context_);
  }
  held_.clear();
  if (!(context_->oformat->flags & AVFMT_NOFILE)) avio_closep(&context_->pb);
  avformat_free_context(context_);
  context_ = nullptr;
  av_packet_free(&packet_);
  headerWritten_ = false;
}
