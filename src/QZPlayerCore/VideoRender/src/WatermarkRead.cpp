#include "WatermarkRead.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "FilterText.h"

namespace VEX_Common_Player {
namespace {

// The client draws its watermark as a PNG file. Such a file is decoded and
// converted here directly, with the converter and the flags the filter
// graph's scaler uses, so the image is the one the overlay burns in. The
// graph's movie source would first try every container format on the file,
// which brings megabytes of library code into memory that stay there for
// one picture, and passes the picture through buffers of several times its
// size. Files of another kind still go through the graph.
constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A larger file is no watermark the client drew: it is not read into memory.
constexpr std::streamoff kLargestPng = 64 << 20;
constexpr int kGraphScalerFlags = SWS_BICUBIC;

struct ContextDeleter {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct GraphDeleter {
  void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};

// The file's first bytes, all of them when it is no larger than `largest`.
std::vector<unsigned char> FileBytes(const std::string& path, std::streamoff largest) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : 0;
  std::vector<unsigned char> bytes(static_cast<size_t>(std::clamp<std::streamoff>(size, 0, largest)));
  file.seekg(0);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  return bytes;
}

bool IsPng(const std::vector<unsigned char>& bytes) {
  return bytes.size() > sizeof(kPngSignature) && std::memcmp(bytes.data(), kPngSignature, sizeof(kPngSignature)) == 0;
}

// The picture the PNG decoder makes of the file's bytes; null on a failure.
FramePointer DecodePng(const std::vector<unsigned char>& bytes) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PNG);
  std::unique_ptr<AVCodecContext, ContextDeleter> context(codec ? avcodec_alloc_context3(codec) : nullptr);
  std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
  FramePointer picture(av_frame_alloc());
  if (!context || !packet || !picture || avcodec_open2(context.get(), codec, nullptr) < 0 ||
      av_new_packet(packet.get(), static_cast<int>(bytes.size())) < 0) {
    return nullptr;
  }
  std::memcpy(packet->data, bytes.data(), bytes.size());
  if (avcodec_send_packet(context.get(), packet.get()) < 0 || avcodec_receive_frame(context.get(), picture.get()) < 0) {
    return nullptr;
  }
  return picture;
}

// `picture` converted to 4:2:0 with opacity at width x height.
FramePointer Converted(const AVFrame& picture, int width, int height) {
  FramePointer out(av_frame_alloc());
  if (!out) return nullptr;
  out->width = width;
  out->height = height;
  out->format = AV_PIX_FMT_YUVA420P;
  if (av_frame_get_buffer(out.get(), 0) < 0) return nullptr;
  SwsContext* scaler =
      sws_getContext(picture.width, picture.height, static_cast<AVPixelFormat>(picture.format), width, height,
                     AV_PIX_FMT_YUVA420P, kGraphScalerFlags, nullptr, nullptr, nullptr);
  if (!scaler) return nullptr;
  const int rows = sws_scale(scaler, picture.data, picture.linesize, 0, picture.height, out->data, out->linesize);
  sws_freeContext(scaler);
  return rows == height ? std::move(out) : nullptr;
}

FramePointer ReadPng(const std::vector<unsigned char>& bytes, const std::string& path, int width, int height,
                     std::string* why) {
  const FramePointer picture = DecodePng(bytes);
  const bool asItIs = width == 1920 && height == 1080;
  FramePointer image = picture ? Converted(*picture, asItIs ? picture->width : width, asItIs ? picture->height : height)
                               : nullptr;
  if (!image) *why = path + " cannot be read as a PNG picture";
  return image;
}

// The image as the overlay takes it: read by the movie source, stretched to
// the picture unless that is 1920 x 1080, and converted to 4:2:0 with
// opacity by the converter the filter graph puts in for it.
std::string ImageGraphDescription(const std::string& path, int width, int height) {
  std::string description = "movie=" + FilterGraphValue(LocalFileUrl(path));
  if (width != 1920 || height != 1080) description += ",scale=" + std::to_string(width) + ":" + std::to_string(height);
  return description + ",format=yuva420p[out]";
}

}  // namespace

FramePointer ReadWatermarkThroughGraph(const std::string& path, int width, int height, std::string* why) {
  std::unique_ptr<AVFilterGraph, GraphDeleter> graph(avfilter_graph_alloc());
  FramePointer frame(av_frame_alloc());
  AVFilterContext* sink = nullptr;
  if (!graph || !frame ||
      avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph.get()) < 0) {
    *why = "no memory for the image graph";
    return nullptr;
  }
  AVFilterInOut* inputs = avfilter_inout_alloc();
  if (!inputs) {
    *why = "no memory for the image graph";
    return nullptr;
  }
  inputs->name = av_strdup("out");
  inputs->filter_ctx = sink;
  const std::string description = ImageGraphDescription(path, width, height);
  int result = avfilter_graph_parse_ptr(graph.get(), description.c_str(), &inputs, nullptr, nullptr);
  avfilter_inout_free(&inputs);
  if (result >= 0) result = avfilter_graph_config(graph.get(), nullptr);
  if (result >= 0) result = av_buffersink_get_frame(sink, frame.get());
  if (result < 0 || frame->format != AV_PIX_FMT_YUVA420P) {
    *why = description + " cannot be read";
    return nullptr;
  }
  return frame;
}

FramePointer ReadWatermarkPicture(const std::string& path, int width, int height, std::string* why) {
  const std::vector<unsigned char> bytes = FileBytes(path, kLargestPng + 1);
  if (!IsPng(bytes)) return ReadWatermarkThroughGraph(path, width, height, why);
  if (static_cast<std::streamoff>(bytes.size()) > kLargestPng) {
    *why = path + " is too large for a watermark";
    return nullptr;
  }
  return ReadPng(bytes, path, width, height, why);
}

}  // namespace VEX_Common_Player
