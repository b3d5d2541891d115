#include "decoder_common.h"

#include <cstring>

namespace playercore_detail {

const AVCodec* FindDecoder(AVCodecID id, FILE* channel) {
  const AVCodec* codec = avcodec_find_decoder(id);
  if (!codec) std::fputs("codec not found\n", channel);
  return codec;
}

bool AllocateContext(CDecoderData& data, const AVCodec* codec) {
  data.codec = codec;
  data.codecContext = avcodec_alloc_context3(codec);
  return data.codecContext != nullptr;
}

bool OpenAllocated(CDecoderData& data, FILE* channel) {
  if (avcodec_open2(data.codecContext, data.codec, nullptr) < 0) {
    if (channel) std::fputs("could not open codec\n", channel);
    ReleaseDecoder(data);
    return false;
  }
  data.frame = av_frame_alloc();
  if (!data.frame) ReleaseDecoder(data);
  return data.IsOpen();
}

bool OpenById(CDecoderData& data, AVCodecID id, FILE* channel,
              const std::function<bool(AVCodecContext*)>& configure) {
  if (data.IsOpen()) return true;
  const AVCodec* codec = FindDecoder(id, channel);
  if (!codec || !AllocateContext(data, codec) || (configure && !configure(data.codecContext))) {
    ReleaseDecoder(data);
    return false;
  }
  return OpenAllocated(data, channel);
}

bool OpenFromParameters(CDecoderData& data, const AVCodecParameters* parameters) {
  if (!parameters) return false;
  const AVCodec* codec = FindDecoder(parameters->codec_id, stdout);
  if (!codec) return false;
  if (!AllocateContext(data, codec)) {
    std::fputs("Failed to alloc context from input to output stream codec context\n", stdout);
    return false;
  }
  if (avcodec_parameters_to_context(data.codecContext, parameters) < 0) {
    std::fputs("Failed to copy context from input to output stream codec context\n", stdout);
    ReleaseDecoder(data);
    return false;
  }
  return OpenAllocated(data, stdout);
}

bool OpenFromContext(CDecoderData& data, const AVCodecContext* context) {
  if (!context) return false;
  // A context is copied through a parameters record: FFmpeg has no direct
  // context-to-context copy any more.
  AVCodecParameters* parameters = avcodec_parameters_alloc();
  const bool copied = parameters && avcodec_parameters_from_context(parameters, context) >= 0;
  if (!copied) std::fputs("Failed to copy context from input to output stream codec context\n", stdout);
  const bool opened = copied && OpenFromParameters(data, parameters);
  avcodec_parameters_free(&parameters);
  return opened;
}

bool CopyExtradata(AVCodecContext* context, AVMediaType type, const uint8_t* extradata, int size) {
  AVCodecParameters* parameters = avcodec_parameters_alloc();
  if (!parameters) return false;
  parameters->codec_type = type;
  parameters->codec_id = context->codec_id;
  parameters->extradata = const_cast<uint8_t*>(extradata);
  parameters->extradata_size = size;
  const bool copied = avcodec_parameters_to_context(context, parameters) >= 0;
  parameters->extradata = nullptr;  // borrowed
  parameters->extradata_size = 0;
  avcodec_parameters_free(&parameters);
  return copied;
}

void ReleaseDecoder(CDecoderData& data) {
  av_packet_free(&data.packet);
  av_buffer_unref(&data.packetBytes);
  av_frame_free(&data.frame);
  avcodec_free_context(&data.codecContext);
  data.codec = nullptr;
}

namespace {

bool ReceiveFrame(CDecoderData& data) { return avcodec_receive_frame(data.codecContext, data.frame) == 0; }

// Puts a copy of the bytes into the decoder's packet, in the block of the
// last packet while FFmpeg holds no reference to it any more (a decoder
// without frame threads lets go of a packet once it is decoded), else in a
// new one with room to spare. A packet that only borrowed the bytes made
// FFmpeg copy them into a new heap block for every picture, and such a
// block costs the heap a tidy-up of its small free blocks each time.
bool FillPacket(CDecoderData& data, const uint8_t* bytes, int32_t size) {
  if (!data.packet && !(data.packet = av_packet_alloc())) return false;
  const size_t needed = static_cast<size_t>(size) + AV_INPUT_BUFFER_PADDING_SIZE;
  if (!data.packetBytes || !av_buffer_is_writable(data.packetBytes) || data.packetBytes->size < needed) {
    av_buffer_unref(&data.packetBytes);
    data.packetBytes = av_buffer_alloc(needed + needed / 2);
    if (!data.packetBytes) return false;
  }
  std::memcpy(data.packetBytes->data, bytes, static_cast<size_t>(size));
  std::memset(data.packetBytes->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  data.packet->buf = av_buffer_ref(data.packetBytes);
  if (!data.packet->buf) return false;
  data.packet->data = data.packetBytes->data;
  data.packet->size = size;
  return true;
}

}  // namespace

bool DecodeOnePacket(CDecoderData& data, const uint8_t* bytes, int32_t size) {
  if (!data.IsOpen() || !bytes || size <= 0) return false;
  if (!FillPacket(data, bytes, size)) return false;
  AVPacket* packet = data.packet;
  int sent = avcodec_send_packet(data.codecContext, packet);
  if (sent == AVERROR_EOF) {
    // A drain was left unfinished: end it and take the packet afresh.
    avcodec_flush_buffers(data.codecContext);
    sent = avcodec_send_packet(data.codecContext, packet);
  }
  bool got = false;
  if (sent == AVERROR(EAGAIN)) {
    // Output is waiting: hand that out now, and the packet goes in behind it.
    got = ReceiveFrame(data);
    avcodec_send_packet(data.codecContext, packet);
  } else {
    got = ReceiveFrame(data);
  }
  av_packet_unref(packet);
  return got;
}

bool DrainOneFrame(CDecoderData& data) {
  if (!data.IsOpen()) return false;
  avcodec_send_packet(data.codecContext, nullptr);  // enters draining; later calls answer EOF
  if (ReceiveFrame(data)) return true;
  avcodec_flush_buffers(data.codecContext);
  return false;
}

bool HandOutFrame(const CDecoderData& data, AVFrame** out) {
  if (!out || !data.IsOpen()) return false;
  *out = data.frame;
  return true;
}

}  // namespace playercore_detail
