/*
 * Reads the first picture of a JPEG file through libavformat and the MJPEG decoder, then converts
 * it to packed full-range 4:2:0 planes. The output is filled only once a frame has been decoded,
 * so an earlier failure leaves width at 0.
 */
#include "jpeg_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace videorender_test {

DecodedPicture DecodeJpeg(const std::string& path) {
  DecodedPicture out;
  AVFormatContext* format = nullptr;
  // On failure libavformat has already freed the context, so returning at once leaks nothing.
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return out;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
  // The order matters because each step uses what the one before it set up, and the first failure
  // skips the rest. Whatever was allocated by then is released below, where the free calls accept
  // a null codec.
  if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1 &&
      format->streams[0]->codecpar->codec_id == AV_CODEC_ID_MJPEG && (codec = avcodec_alloc_context3(decoder)) &&
      avcodec_parameters_to_context(codec, format->streams[0]->codecpar) >= 0 &&
      avcodec_open2(codec, decoder, nullptr) >= 0 && av_read_frame(format, packet) >= 0 &&
      avcodec_send_packet(codec, packet) >= 0 && avcodec_receive_frame(codec, frame) >= 0) {
    out.width = frame->width;
    out.height = frame->height;
    out.y.resize(static_cast<size_t>(out.width * out.height));
    out.u.resize(static_cast<size_t>((out.width / 2) * (out.height / 2)));
    out.v.resize(out.u.size());
    // Source and target sizes are equal, so this changes only the pixel format; the YUVJ variant
    // keeps luma at 0 to 255 instead of 16 to 235.
    SwsContext* planar = sws_getContext(out.width, out.height, static_cast<AVPixelFormat>(frame->format), out.width,
                                        out.height, AV_PIX_FMT_YUVJ420P, SWS_POINT, nullptr, nullptr, nullptr);
    uint8_t* planes[4] = {out.y.data(), out.u.data(), out.v.data(), nullptr};
    int lineSizes[4] = {out.width, out.width / 2, out.width / 2, 0};
    sws_scale(planar, frame->data, frame->linesize, 0, out.height, planes, lineSizes);
    sws_freeContext(planar);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return out;
}

}  // namespace videorender_test
