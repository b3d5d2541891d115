/*
 * Runs decoded pictures through a libavfilter graph that draws the watermark images over them.
 * Build creates the source and sink, parses the description between them and configures the
 * result. If a step fails the graph is released and both end pointers become null, which makes
 * Feed and Take fail until a later Build succeeds. Pictures go in through Feed and come out
 * through Take.
 */
#include "WatermarkGraph.h"

#include <cstdio>
#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include "FilterDescription.h"
#include "WatermarkLog.h"

namespace vexwatermark {
namespace {

constexpr size_t kSourceArgumentBytes = 512;

// The graph's open ends, named as the description names them.
class GraphEnds {
 public:
  // The ends are named from outside the description: the source's output is what feeds [in], and
  // the sink's input is what [out] feeds. That is why the source is stored under outputs_ and the
  // sink under inputs_.
  GraphEnds(AVFilterContext* source, AVFilterContext* sink)
      : outputs_(Named("in", source)), inputs_(Named("out", sink)) {}
  // The parser takes both lists by address and updates them, so whatever it leaves is freed here;
  // a null list is harmless.
  ~GraphEnds() {
    avfilter_inout_free(&outputs_);
    avfilter_inout_free(&inputs_);
  }
  GraphEnds(const GraphEnds&) = delete;
  GraphEnds& operator=(const GraphEnds&) = delete;

  bool ok() const { return outputs_ && inputs_; }
  AVFilterInOut** outputs() { return &outputs_; }
  AVFilterInOut** inputs() { return &inputs_; }

 private:
  static AVFilterInOut* Named(const char* name, AVFilterContext* filter) {
    AVFilterInOut* end = avfilter_inout_alloc();
    if (!end) return nullptr;
    end->name = av_strdup(name);
    end->filter_ctx = filter;
    end->pad_idx = 0;
    end->next = nullptr;
    // Freeing also sets end to null, so a failed name copy is returned as null and ok() reports
    // it.
    if (!end->name) avfilter_inout_free(&end);
    return end;
  }

  AVFilterInOut* outputs_;
  AVFilterInOut* inputs_;
};

}  // namespace

WatermarkGraph::~WatermarkGraph() { Release(); }

void WatermarkGraph::Release() {
  // The graph owns its filters, so source_ and sink_ would dangle if they were not cleared along
  // with it.
  avfilter_graph_free(&graph_);
  source_ = sink_ = nullptr;
}

int WatermarkGraph::Build(const WaterMarkParam& frameImage, const WaterMarkParam* baseImage,
                          const GraphInput& input) {
  Release();
  // Stored before Configure, which reads the size, format and aspect from input_.
  input_ = input;
  graph_ = avfilter_graph_alloc();
  const int result = graph_ ? Configure(frameImage, baseImage) : AVERROR(ENOMEM);
  if (result < 0) Release();
  return result;
}

int WatermarkGraph::Configure(const WaterMarkParam& frameImage, const WaterMarkParam* baseImage) {
  char arguments[kSourceArgumentBytes];
  // For 1920x1080, format 0 and an unknown aspect of 0/1 this gives
  // "video_size=1920x1080:pix_fmt=0:time_base=1/1000:pixel_aspect=0/1".
  std::snprintf(arguments, sizeof(arguments), "video_size=%dx%d:pix_fmt=%d:time_base=1/1000:pixel_aspect=%d/%d",
                input_.width, input_.height, input_.pixelFormat, input_.sampleAspect.num, input_.sampleAspect.den);
  int result = avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in", arguments, nullptr, graph_);
  if (result < 0) {
    Say("watermark Cannot create buffer source\n");
    return result;
  }
  result = avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph_);
  if (result < 0) {
    Say("watermark Cannot create buffer sink\n");
    return result;
  }
  // AV_PIX_FMT_NONE ends the list. The formats must be set before avfilter_graph_config, which
  // negotiates them and inserts conversions where needed.
  const int formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
  result = av_opt_set_int_list(sink_, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
  if (result < 0) {
    Say("watermark av_opt_set_int_list fail\n");
    return result;
  }
  GraphEnds ends(source_, sink_);
  if (!ends.ok()) return AVERROR(ENOMEM);
  const std::string description = WatermarkFilterDescription(frameImage, baseImage, input_.width, input_.height);
  result = avfilter_graph_parse_ptr(graph_, description.c_str(), ends.inputs(), ends.outputs(), nullptr);
  if (result < 0) {
    Say("watermark avfilter_graph_parse_ptr fail\n");
    return result;
  }
  result = avfilter_graph_config(graph_, nullptr);
  if (result < 0) {
    // Say passes on the whole description, whereas SayFormatted would cut a long one to its line
    // buffer.
    Say(description);
    Say("\nwatermark avfilter_graph_config fail\n");
  }
  return result;
}

int WatermarkGraph::Feed(AVFrame* picture) {
  if (!source_) return AVERROR(EINVAL);
  // Without KEEP_REF the source would take over the reference and leave the caller's frame empty.
  return av_buffersrc_add_frame_flags(source_, picture, AV_BUFFERSRC_FLAG_KEEP_REF);
}

bool WatermarkGraph::Take(AVFrame* out) {
  if (!sink_ || !out) return false;
  // The sink overwrites the frame without releasing what it held, so an old reference would leak.
  av_frame_unref(out);
  return av_buffersink_get_frame(sink_, out) >= 0;
}

}  // namespace vexwatermark
