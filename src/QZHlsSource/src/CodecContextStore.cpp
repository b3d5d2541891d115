#include "CodecContextStore.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace VEX_Common_HLS {

namespace {

bool SameExtradata(const AVCodecContext* context, const AVCodecParameters* parameters) {
  if (context->extradata_size != parameters->extradata_size) return false;
  return context->extradata_size == 0 ||
         std::memcmp(context->extradata, parameters->extradata, static_cast<size_t>(context->extradata_size)) == 0;
}

bool SameFormat(const AVCodecContext* context, const AVCodecParameters* parameters, AVRational timeBase) {
  return context->codec_type == parameters->codec_type && context->codec_id == parameters->codec_id &&
         context->width == parameters->width && context->height == parameters->height &&
         context->sample_rate == parameters->sample_rate &&
         context->ch_layout.nb_channels == parameters->ch_layout.nb_channels &&
         context->profile == parameters->profile && av_cmp_q(context->pkt_timebase, timeBase) == 0 &&
         SameExtradata(context, parameters);
}

}  // namespace

void CodecContextStore::ContextFree::operator()(AVCodecContext* context) const { avcodec_free_context(&context); }

CodecContextStore::CodecContextStore() = default;

CodecContextStore::~CodecContextStore() = default;

AVCodecContext* CodecContextStore::publish(const AVCodecParameters* parameters, AVRational timeBase) {
  if (parameters == nullptr) return nullptr;
  for (auto it = contexts_.rbegin(); it != contexts_.rend(); ++it)
    if ((*it)->codec_type == parameters->codec_type) {
      if (SameFormat(it->get(), parameters, timeBase)) return it->get();
      break;
    }
  std::unique_ptr<AVCodecContext, ContextFree> context(avcodec_alloc_context3(nullptr));
  if (!context || avcodec_parameters_to_context(context.get(), parameters) < 0) return nullptr;
  context->pkt_timebase = timeBase;
  contexts_.push_back(std::move(context));
  return contexts_.back().get();
}

}  // namespace VEX_Common_HLS
