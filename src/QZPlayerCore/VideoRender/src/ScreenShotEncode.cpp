// The three steps of a screenshot task: conversion to planar 4:2:0, the
// caption (FFmpeg's drawtext filter) and the JPEG file (FFmpeg's MJPEG
// encoder and muxer).
#include <cstdio>
#include <cstring>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "AvFrameGuard.h"
#include "FilterText.h"
#include "JpegFile.h"
#include "mediakit/vex_log.h"
#include "vexor/base/text.h"
#include "videorender/ScreenShot.h"

namespace VEX_Common_Player {
namespace {

using vexbase::FieldText;

// Matches the task's own pixelFormat numbering; FFmpeg is given AV_PIX_FMT_NV12 instead.
constexpr int kNv12 = 36;
// Keeps later int arithmetic in range: 16384 x 16384 in 4:2:0 takes 402653184 bytes, which still
// fits an int.
constexpr int kMaxDimension = 16384;

// Bytes of a picture without row padding, odd sizes rounded up for chroma: 5 x 3 gives 15 + 2 * (3
// * 2) = 27. An FFmpeg error becomes 0.
size_t PlanarSize(int width, int height) {
  const int size = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, width, height, 1);
  return size > 0 ? static_cast<size_t>(size) : 0;
}

// Planar 4:2:0 laid over a packed buffer.
void LayPlanar(const uint8_t* buffer, int width, int height, uint8_t* data[4], int lineSizes[4]) {
  av_image_fill_arrays(data, lineSizes, buffer, AV_PIX_FMT_YUV420P, width, height, 1);
}

// With equal line sizes one memcpy moves the whole plane, any row padding included. Otherwise the
// rows are copied singly, bytes from each.
void CopyPlane(uint8_t* to, int toLineSize, const uint8_t* from, int fromLineSize, int bytes, int rows) {
  if (toLineSize == fromLineSize) {
    memcpy(to, from, static_cast<size_t>(toLineSize) * static_cast<size_t>(rows));
    return;
  }
  av_image_copy_plane(to, toLineSize, from, fromLineSize, bytes, rows);
}

// Frees the graph and the endpoint lists on every return path. The filters created in the graph go
// with it, so source and sink need no release of their own.
struct FilterGraph {
  AVFilterGraph* graph = avfilter_graph_alloc();
  AVFilterInOut* outputs = avfilter_inout_alloc();
  AVFilterInOut* inputs = avfilter_inout_alloc();
  ~FilterGraph() {
    avfilter_inout_free(&outputs);
    avfilter_inout_free(&inputs);
    avfilter_graph_free(&graph);
  }
};


}  // namespace

// Returns 0 on success, 4 for unusable input, 1 without a buffer, 2 without a scaler and 3 if
// scaling yields no rows. Formats other than kNv12 are taken to be three 4:2:0 planes already, so
// nothing is converted and scaler_ stays null.
int CScreenShot::ConvertToYuv420p(const ScreenShotTask& task) {
  if (task.width <= 0 || task.height <= 0 || task.width > kMaxDimension || task.height > kMaxDimension ||
      !task.planes[0]) {
    return 4;
  }
  if (!GrowBuffer(&frameBufferIn_, &frameBufferInSize_, PlanarSize(task.width, task.height))) return 1;
  // Dropped for each task, because DoTask and AddWordsOnYuv read a non-null scaler_ as
  // "frameBufferIn_ holds this picture".
  sws_freeContext(scaler_);
  scaler_ = nullptr;
  if (task.pixelFormat != kNv12) return 0;
  scaler_ = sws_getContext(task.width, task.height, AV_PIX_FMT_NV12, task.width, task.height, AV_PIX_FMT_YUV420P,
                           SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (!scaler_) return 2;
  uint8_t* out[4];
  int outLineSizes[4];
  LayPlanar(frameBufferIn_, task.width, task.height, out, outLineSizes);
  const uint8_t* in[4] = {task.planes[0], task.planes[1], nullptr, nullptr};
  const int inLineSizes[4] = {task.lineSizes[0], task.lineSizes[1], 0, 0};
  return sws_scale(scaler_, in, inLineSizes, 0, task.height, out, outLineSizes) > 0 ? 0 : 3;
}

// Draws the caption on a copy of the picture and leaves the result, tightly packed, in
// frameBufferOut_. Must follow ConvertToYuv420p for the same task. Returns 0 or a positive code
// for the failed step; 253 and 249 each cover two steps.
int CScreenShot::AddWordsOnYuv(const ScreenShotTask& task) {
  // Size and margin scale with the width, rounding down: 1920 gives 50 and 150, 1280 gives 33 and
  // 100.
  const int fontSize = task.width ? task.width * 50 / 1920 : 50;
  const int margin = task.width ? task.width * 150 / 1920 : 150;
  // expansion=none: the caption is shown as written, never as expressions.
  const std::string description = "drawtext=expansion=none:fontfile=" + FilterGraphValue(FieldText(task.fontFile)) +
                                  ":fontsize=" + std::to_string(fontSize) + ":fontcolor=#FF860D:text=" +
                                  FilterGraphValue(FieldText(task.text)) + ":x=(w-text_w-" + std::to_string(margin) +
                                  "):y=(h-text_h-line_h)";
  const size_t size = PlanarSize(task.width, task.height);
  // ConvertToYuv420p already grew this buffer to the same size, so the call keeps the converted
  // pixels in it.
  if (!GrowBuffer(&frameBufferIn_, &frameBufferInSize_, size)) {
    VEX_WARNING("m_frame_buffer_in av_malloc(%d) fail", static_cast<int>(size));
    return 1;
  }
  if (!GrowBuffer(&frameBufferOut_, &frameBufferOutSize_, size)) {
    VEX_WARNING("m_frame_buffer_out av_malloc(%d) fail", static_cast<int>(size));
    return 2;
  }
  FilterGraph g;
  if (!g.graph || !g.inputs || !g.outputs) return 253;
  char args[256];
  snprintf(args, sizeof(args), "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", task.width,
           task.height, static_cast<int>(AV_PIX_FMT_YUV420P), 1, 25, 1, 1);
  AVFilterContext* source = nullptr;
  int result = avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args, nullptr, g.graph);
  if (result < 0) {
    VEX_WARNING("Cannot create buffer source[%d]", result);
    return 253;
  }
  AVFilterContext* sink = nullptr;
  result = avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, g.graph);
  const AVPixelFormat planar[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
  // Pins the output to planar 4:2:0, the layout in which the result is copied out below. Skipped
  // when the sink was not created.
  if (result >= 0) result = av_opt_set_int_list(sink, "pix_fmts", planar, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
  if (result < 0) {
    VEX_WARNING("Cannot create buffer sink[%d]", result);
    return 252;
  }
  // The names are seen from outside the description: our source's output feeds its open input
  // "in", and its open output "out" feeds our sink. They are av_strdup copies because
  // avfilter_inout_free frees them.
  g.outputs->name = av_strdup("in");
  g.outputs->filter_ctx = source;
  g.inputs->name = av_strdup("out");
  g.inputs->filter_ctx = sink;
  result = avfilter_graph_parse_ptr(g.graph, description.c_str(), &g.inputs, &g.outputs, nullptr);
  if (result < 0) {
    VEX_WARNING("avfilter_graph_parse_ptr fail[%d]", result);
    return 251;
  }
  result = avfilter_graph_config(g.graph, nullptr);
  if (result < 0) {
    VEX_WARNING("avfilter_graph_config fail[%d]", result);
    return 250;
  }
  AvFrameGuard in, filtered;
  if (!in.frame || !filtered.frame) return 249;
  in.frame->format = AV_PIX_FMT_YUV420P;
  in.frame->width = task.width;
  in.frame->height = task.height;
  LayPlanar(frameBufferIn_, task.width, task.height, in.frame->data, in.frame->linesize);
  // Without a scaler the buffer does not hold the picture yet. Copying it in leaves the task's
  // planes unmarked for the fallback without a caption. Chroma sizes round up, so a width of 1921
  // has 961 samples a row.
  if (!scaler_) {
    const int chromaWidth = (task.width + 1) / 2, chromaRows = (task.height + 1) / 2;
    CopyPlane(in.frame->data[0], in.frame->linesize[0], task.planes[0], task.lineSizes[0], task.width, task.height);
    CopyPlane(in.frame->data[1], in.frame->linesize[1], task.planes[1], task.lineSizes[1], chromaWidth, chromaRows);
    CopyPlane(in.frame->data[2], in.frame->linesize[2], task.planes[2], task.lineSizes[2], chromaWidth, chromaRows);
  }
  result = av_buffersrc_add_frame(source, in.frame);
  if (result < 0) {
    VEX_WARNING("Error while add frame[%d].", result);
    return 249;
  }
  result = av_buffersink_get_frame(sink, filtered.frame);
  if (result < 0) {
    VEX_WARNING("av_buffersink_get_frame fail[%d].", result);
    return 248;
  }
  // Filtered rows may be padded; alignment 1 packs them the way LayPlanar later reads them. The
  // buffer may be larger than this picture needs, left from an earlier task.
  result = av_image_copy_to_buffer(frameBufferOut_, static_cast<int>(frameBufferOutSize_), filtered.frame->data,
                                   filtered.frame->linesize, AV_PIX_FMT_YUV420P, task.width, task.height, 1);
  if (result < 0) {
    VEX_WARNING("av_image_copy_to_buffer fail[%d].", result);
    return 247;
  }
  return 0;
}

// Encodes picture if given, otherwise the task's own planes with their line sizes. A given picture
// must be packed 4:2:0 of the task's size.
int CScreenShot::FfmpegScreenShot(const ScreenShotTask& task, const uint8_t* picture) {
  const uint8_t* planes[4] = {task.planes[0], task.planes[1], task.planes[2], nullptr};
  int lineSizes[4] = {task.lineSizes[0], task.lineSizes[1], task.lineSizes[2], 0};
  // The cast only lets the plane pointers be replaced; no pixels are written through them.
  if (picture) LayPlanar(picture, task.width, task.height, const_cast<uint8_t**>(planes), lineSizes);
  return WriteJpegFile(FieldText(task.filePath), planes, lineSizes, task.width, task.height);
}

}  // namespace VEX_Common_Player
