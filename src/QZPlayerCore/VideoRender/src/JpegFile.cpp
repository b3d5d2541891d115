/*
 * Encodes one planar 4:2:0 picture as a JPEG file in a single pass: open the output, set up the
 * encoder, convert the colour range, encode, write. A failing step sets answer and breaks out of
 * the do block, so that success and failure share the clean-up below it. Only after the file is
 * closed is it known whether the data was written, and a failed file is then removed.
 */
#include "JpegFile.h"

#include <cstdio>
#include <cstring>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "AvFrameGuard.h"
#include "FilterText.h"
#include "mediakit/vex_log.h"

namespace VEX_Common_Player {
int WriteJpegFile(std::string_view path, const uint8_t* const planes[3], const int lineSizes[3], int width,
                  int height) {
  AVFormatContext* format = nullptr;
  // The muxer is chosen by name, so the extension of the path does not matter.
  if (avformat_alloc_output_context2(&format, nullptr, "mjpeg", nullptr) < 0 || !format) {
    VEX_WARNING("ffmpegScreenShot av_guess_format fail");
    return 1;
  }
  const std::string url = LocalFileUrl(path);
  int answer = 0;
  AVCodecContext* codec = nullptr;
  AvFrameGuard video, jpeg;
  AVPacket* packet = av_packet_alloc();
  SwsContext* toFullRange = nullptr;
  bool opened = false;
  do {
    if (avio_open(&format->pb, url.c_str(), AVIO_FLAG_READ_WRITE) < 0) {
      VEX_WARNING("ffmpegScreenShot avio_open fail");
      answer = 3;
      break;
    }
    opened = true;
    AVStream* stream = avformat_new_stream(format, nullptr);
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!stream || !packet || !video.frame || !jpeg.frame) {
      VEX_WARNING("ffmpegScreenShot avformat_new_stream fail");
      answer = 4;
      break;
    }
    if (!encoder || !(codec = avcodec_alloc_context3(encoder))) {
      VEX_WARNING("ffmpegScreenShot avcodec_find_encoder(%d) fail", static_cast<int>(AV_CODEC_ID_MJPEG));
      answer = 5;
      break;
    }
    codec->codec_type = AVMEDIA_TYPE_VIDEO;
    codec->pix_fmt = AV_PIX_FMT_YUVJ420P;
    codec->width = width;
    codec->height = height;
    // The encoder does not open without a time base; for a single picture the rate itself has no
    // visible effect.
    codec->time_base = AVRational{1, 25};
    if (avcodec_open2(codec, encoder, nullptr) < 0 || avcodec_parameters_from_context(stream->codecpar, codec) < 0) {
      VEX_WARNING("ffmpegScreenShot avcodec_open2 fail");
      answer = 6;
      break;
    }
    stream->time_base = codec->time_base;
    // The frame only borrows the caller's planes and holds no reference to them. The cast is
    // needed because AVFrame has no const data; the planes are only read.
    for (int i = 0; i < 3; ++i) {
      video.frame->data[i] = const_cast<uint8_t*>(planes[i]);
      video.frame->linesize[i] = lineSizes[i];
    }
    // Decoded video is limited range and JPEG full range: without this
    // step black would come out grey.
    jpeg.frame->format = AV_PIX_FMT_YUVJ420P;
    jpeg.frame->width = width;
    jpeg.frame->height = height;
    // Source and target sizes are equal, so only the range changes: luma 16 becomes 0 and 235
    // becomes 255.
    toFullRange = sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height,
                                 AV_PIX_FMT_YUVJ420P, SWS_POINT, nullptr, nullptr, nullptr);
    if (!toFullRange || av_frame_get_buffer(jpeg.frame, 0) < 0 ||
        sws_scale(toFullRange, video.frame->data, video.frame->linesize, 0, height, jpeg.frame->data,
                  jpeg.frame->linesize) <= 0) {
      VEX_WARNING("ffmpegScreenShot av_image_fill_arrays fail[%d]", -1);
      answer = 6;
      break;
    }
    if (avformat_write_header(format, nullptr) < 0) {
      answer = 7;
      break;
    }
    int result = avcodec_send_frame(codec, jpeg.frame);
    // A null frame tells the encoder that no more input follows, so the loop below ends with
    // AVERROR_EOF once all packets are out.
    if (result >= 0) result = avcodec_send_frame(codec, nullptr);
    int written = 0;
    while (result >= 0) {
      result = avcodec_receive_packet(codec, packet);
      if (result < 0) break;
      packet->stream_index = stream->index;
      // After a failed write the loop still drains the encoder but writes no more, so written
      // keeps the first error and result still reaches AVERROR_EOF.
      if (written >= 0) written = av_write_frame(format, packet);
      av_packet_unref(packet);
    }
    // End of stream is the success case here; another code is a real encoder error and is returned
    // as FFmpeg's negative value.
    if (result != AVERROR_EOF) {
      VEX_WARNING("ffmpegScreenShot avcodec_encode_video2 fail(%d)", result);
      answer = result;
      break;
    }
    if (written >= 0) written = av_write_trailer(format);
    if (written < 0) {
      VEX_WARNING("ffmpegScreenShot the picture could not be written (%d)", written);
      answer = kJpegNotWritten;
    }
  } while (false);
  sws_freeContext(toFullRange);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  // What the disk did not take shows at the last flush: a full disk leaves
  // a file that is empty or cut.
  if (opened) {
    avio_flush(format->pb);
    // The error has to be read before closing, which frees the I/O context.
    const bool flushed = format->pb->error == 0;
    // The close stands first in the condition so that it runs in every case; an earlier failure
    // code is kept.
    if ((avio_closep(&format->pb) < 0 || !flushed) && answer == 0) {
      VEX_WARNING("ffmpegScreenShot the picture could not be written out");
      answer = kJpegNotWritten;
    }
  }
  avformat_free_context(format);
  // Skips the protocol prefix, as std::remove takes a plain path. If the open failed, nothing is
  // removed.
  if (answer != 0 && opened) std::remove(url.c_str() + strlen("file:"));
  return answer;
}

}  // namespace VEX_Common_Player
