/*
 * Holds the FFmpeg work common to the demuxing sources: starting and stopping the worker, opening
 * and closing the demuxer, and building samples. The interrupt budget links the two sides, since
 * the demuxer is created with it and StopWorker aborts it to free a blocked worker. A derived
 * source opens the demuxer, publishes a codec context, queues a header naming it and then queues
 * packet copies.
 */
#include "CQZDemuxSource.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "LocationText.h"
#include "mediakit/vex_log.h"

namespace VEX_Common_HLS {

namespace {
constexpr uint32_t kStopBudgetMs = 2;
}  // namespace

int32_t CQZDemuxSource::setOpenParam(const MediaSourceOpenParam* param) {
  int32_t result = CQZSourceBase::setOpenParam(param);
  tlsHook_.caFile = ServiceCaFile();
  return result;
}

bool CQZDemuxSource::StartWorker() {
  // A previous stop leaves the budget aborted, which would make the new worker's first FFmpeg call
  // fail. The running flag is also set before the start, because the worker's loop tests it.
  budget_.clearAbort();
  setRunning(true);
  return start(kThreadStartArgument, nullptr) != 0;
}

void CQZDemuxSource::StopWorker() {
  budget_.restart(kStopBudgetMs);
  // Must come before the join, which would otherwise wait for a blocking read to finish by itself.
  budget_.abort();
  setRunning(false);
  vex_thread::stop();
}

int32_t CQZDemuxSource::OpenDemuxer(const char* url, AVDictionary* options) {
  format_ = NewGuardedFormatContext(&budget_, &tlsHook_);
  if (format_ == nullptr) {
    av_dict_free(&options);
    return VMS_E_OPEN_FAILED;
  }
  int result = avformat_open_input(&format_, url, nullptr, &options);
  av_dict_free(&options);
  // avformat_open_input frees the context and nulls format_ when it fails. After a later failure
  // in avformat_find_stream_info the context stays open until CloseDemuxer.
  if (result < 0) {
    VEX_ERROR("avformat_open_input %s fail %d\n", MaskLocation(url).c_str(), result);
    return VMS_E_OPEN_FAILED;
  }
  result = avformat_find_stream_info(format_, nullptr);
  if (result < 0) {
    VEX_ERROR("avformat_find_stream_info fail %d\n", result);
    return VMS_E_OPEN_FAILED;
  }
  return VMS_OK;
}

void CQZDemuxSource::CloseDemuxer() {
  if (format_ != nullptr) avformat_close_input(&format_);
  avformat_free_context(format_);
  format_ = nullptr;
}

QZMediaSample* CQZDemuxSource::NewTrackHeader(int32_t track, AVCodecContext* context) {
  QZMediaSample* header = createMediaSample(0);
  if (header == nullptr) {
    VEX_ERROR("new QZMediaSample fail\n");
    return nullptr;
  }
  QZMediaTrackInfo* info = createMediaTrackInfo(0);
  if (info == nullptr) {
    VEX_ERROR("new QZMediaTrackInfo fail\n");
    releaseMediaSample(header);
    return nullptr;
  }
  info->trackType = static_cast<uint32_t>(track);
  // The header only points to the context, which must outlive it.
  info->codecContext = context;
  header->flags = SAMPLE_FLAG_MEDIA_HEADER;
  header->trackInfo = info;
  return header;
}

void CQZDemuxSource::SetAudioFormat(QZMediaTrackInfo* info, const AVCodecContext* context) {
  info->sampleRate = context->sample_rate != 0 ? static_cast<uint32_t>(context->sample_rate) : 8000;
  info->channels = static_cast<uint16_t>(context->ch_layout.nb_channels);
  info->sampleBits = 16;
}

QZMediaSample* CQZDemuxSource::NewPacketSample(const AVPacket* packet) {
  QZMediaSample* sample = createMediaSample(static_cast<uint32_t>(packet->size));
  if (sample == nullptr) {
    VEX_ERROR("new QZMediaSample fail\n");
    return nullptr;
  }
  // An empty packet may have a null data pointer, which memcpy must not be given.
  if (packet->size > 0) std::memcpy(sample->data, packet->data, static_cast<size_t>(packet->size));
  sample->size = static_cast<uint32_t>(packet->size);
  return sample;
}

int64_t CQZDemuxSource::PacketTime(const AVPacket* packet) {
  return packet->pts != AV_NOPTS_VALUE ? packet->pts : (packet->dts != AV_NOPTS_VALUE ? packet->dts : 0);
}

}  // namespace VEX_Common_HLS
