/*
 * Burns a watermark image into pictures with an FFmpeg filter graph, or loads the image for a
 * renderer that draws it itself. Process makes sure a graph fits the picture, may withhold the
 * picture when many windows are open, and then pushes it into the buffer source and pulls the
 * marked one from the sink. Both ways share one record of failure: the image file's state at the
 * last failed attempt, which stops further attempts until that state differs. The output frame
 * belongs to this object and is reused by each call.
 */
#include "VideoWaterMark.h"

#include <cstring>
#include <new>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include "FilterText.h"
#include "WatermarkFile.h"
#include "videorender/RenderWindowRegistry.h"
#include "vexor/base/debug_output.h"

namespace VEX_Common_Player {

void CVideoWaterMark::Say(const std::string& text) const {
  // Messages are dropped while a failure stands, so an unreadable image does not produce a report
  // for every picture.
  if (!failing_) vexbase::OutputDebugText(text);
}

CVideoWaterMark::~CVideoWaterMark() { Uninit(); }

int CVideoWaterMark::Init(int width, int height, int pixelFormat) {
  width_ = width;
  height_ = height;
  pixelFormat_ = pixelFormat;
  return 0;
}

int CVideoWaterMark::Uninit() {
  // Freeing the graph frees its filters too, so the source and sink pointers are only cleared.
  // Everything here accepts null, which lets Uninit run repeatedly and again from the destructor.
  avfilter_graph_free(&graph_);
  source_ = sink_ = nullptr;
  av_frame_free(&output_);
  image_.reset();
  initialised_ = false;
  failedImageState_.clear();
  failing_ = false;
  return 0;
}

int CVideoWaterMark::SetParam(int, const void* settings) {
  if (!settings) return 1;
  // The settings are copied as one block, so the pointer has to lead to a complete
  // WaterMarkSettings. The path is then terminated by force, because it is used as a C string from
  // here on.
  std::memcpy(&settings_, settings, sizeof(settings_));
  settings_.imagePath[sizeof(settings_.imagePath) - 1] = '\0';
  failedImageState_.clear();
  return 0;
}

std::string CVideoWaterMark::GraphDescription(const char* imagePath, int width, int height) {
  const std::string image = FilterGraphValue(LocalFileUrl(imagePath));
  if (width == 1920 && height == 1080) return "movie=" + image + "[wm];[in][wm]overlay=0:0[out]";
  // For 1280 x 720 the image goes through scale=1280:720 before the overlay; at 1920 x 1080 it is
  // laid on as it is.
  return "movie=" + image + ",scale=" + std::to_string(width) + ":" + std::to_string(height) +
         "[wm];[in][wm]overlay=0:0[out]";
}

int CVideoWaterMark::BuildFilterGraph() {
  const AVFilter* buffer = avfilter_get_by_name("buffer");
  const AVFilter* buffersink = avfilter_get_by_name("buffersink");
  AVFilterInOut* outputs = avfilter_inout_alloc();
  AVFilterInOut* inputs = avfilter_inout_alloc();
  avfilter_graph_free(&graph_);
  graph_ = avfilter_graph_alloc();
  int result = AVERROR(ENOMEM);
  // The loop runs once; a break from any step leads to the two frees at the end, with the step's
  // error as the result.
  do {
    if (!outputs || !inputs || !graph_ || !buffer || !buffersink) break;
    char args[256];
    snprintf(args, sizeof(args), "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", width_, height_,
             pixelFormat_, 1, 24, 0, 1);
    result = avfilter_graph_create_filter(&source_, buffer, "in", args, nullptr, graph_);
    if (result < 0) {
      Say("CVideoWaterMark Cannot create buffer source\n");
      break;
    }
    result = avfilter_graph_create_filter(&sink_, buffersink, "out", nullptr, nullptr, graph_);
    if (result < 0) {
      Say("CVideoWaterMark Cannot create buffer sink\n");
      break;
    }
    // The sink accepts only the input's pixel format (-1 ends the list), so marked pictures leave
    // in the format they came in.
    const int formats[] = {pixelFormat_, -1};
    result = av_opt_set_int_list(sink_, "pix_fmts", formats, -1, AV_OPT_SEARCH_CHILDREN);
    if (result < 0) {
      Say("CVideoWaterMark av_opt_set_int_list fail\n");
      break;
    }
    // The names are seen from the description's side: its [in] is fed by the source's output, and
    // its [out] feeds the sink's input. The parser updates both lists, and whatever is left in
    // them is freed below.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source_;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink_;
    const std::string description = GraphDescription(settings_.imagePath, width_, height_);
    result = avfilter_graph_parse_ptr(graph_, description.c_str(), &inputs, &outputs, nullptr);
    if (result < 0) {
      Say("CVideoWaterMark avfilter_graph_parse_ptr fail\n");
      break;
    }
    result = avfilter_graph_config(graph_, nullptr);
    if (result < 0) Say(description + " CVideoWaterMark avfilter_graph_config fail\n");
  } while (false);
  avfilter_inout_free(&inputs);
  avfilter_inout_free(&outputs);
  return result;
}

void CVideoWaterMark::NoteFailure(const std::string& imageState, const std::string& why) {
  // The report has to come before failing_ is set, since Say is silent from then on.
  Say(std::string("CVideoWaterMark cannot read the image, pictures pass unmarked until it changes: ") +
      settings_.imagePath + (why.empty() ? "" : " (" + why + ")") + "\n");
  failing_ = true;
  failedImageState_ = imageState;
}

bool CVideoWaterMark::EnsureFilterGraph(const AVFrame& in) {
  if (initialised_ && in.width == width_ && in.height == height_ && in.format == pixelFormat_) return true;
  if (initialised_) {
    // The stream changed its resolution (or format): a graph made for the
    // old pictures would lay the new ones into a frame of the old size.
    avfilter_graph_free(&graph_);
    source_ = sink_ = nullptr;
    initialised_ = false;
  }
  // The state is read before the build. If the file is replaced during a failing build, the
  // recorded state is the older one, and the next picture tries again.
  const std::string imageState = WatermarkFileState(settings_.imagePath);
  if (StillFailing(imageState)) return false;
  // BuildFilterGraph reads the size and format from these members, so they are set first.
  width_ = in.width;
  height_ = in.height;
  pixelFormat_ = in.format;
  if (BuildFilterGraph() < 0) {
    avfilter_graph_free(&graph_);
    source_ = sink_ = nullptr;
    NoteFailure(imageState, "");
    return false;
  }
  failing_ = false;
  initialised_ = true;
  return true;
}

std::shared_ptr<const WatermarkImage> CVideoWaterMark::ImageFor(const AVFrame& picture) {
  // The cached image is matched by size alone; the file is not looked at while the size stays the
  // same.
  if (image_ && image_->width == picture.width && image_->height == picture.height) return image_;
  const std::string imageState = WatermarkFileState(settings_.imagePath);
  if (StillFailing(imageState)) return nullptr;
  std::string why;
  image_ = LoadWatermarkImage(settings_.imagePath, picture.width, picture.height, &why);
  if (!image_) {
    NoteFailure(imageState, why);
    return nullptr;
  }
  failing_ = false;
  return image_;
}

bool CVideoWaterMark::WithholdsPicture() {
  // The count advances only when the first two conditions hold, that is, with six or more windows
  // and shedding allowed. It then lets the first picture through, withholds the second, and so on,
  // so this should be asked once per picture.
  return !keepEvery_ && RenderWindowRegistry::GetInstance()->Count() > kMaxWindowsWithoutShedding &&
         ++pictures_ % 2 == 0;
}

bool CVideoWaterMark::PrepareOutput() {
  if (output_) {
    // This drops the picture returned by the previous call, so the caller has to be done with it
    // by then.
    av_frame_unref(output_);
    return true;
  }
  output_ = av_frame_alloc();
  return output_ != nullptr;
}

int CVideoWaterMark::PassUnmarked(AVFrame* in, AVFrame** out) {
  if (!PrepareOutput()) return -1;
  // The references move instead of being copied, which leaves the caller's frame blank.
  av_frame_move_ref(output_, in);
  *out = output_;
  return 0;
}

int CVideoWaterMark::Process(AVFrame* in, AVFrame** out) {
  // A null picture is accepted only once a graph exists; it tells the buffer source that the
  // stream has ended. This check also guarantees that PassUnmarked below gets a real picture.
  if (!out || (!in && !initialised_)) return AVERROR(EINVAL);
  const bool marking = in ? EnsureFilterGraph(*in) : initialised_;
  // A withheld picture returns -1 before anything enters the graph, and *out is left untouched.
  if (WithholdsPicture()) return -1;
  if (!marking) return PassUnmarked(in, out);
  // The overlay pairs pictures with the image by timestamp; a picture
  // without one would pass before the image is there.
  if (in && in->pts == AV_NOPTS_VALUE) in->pts = untimed_++;
  // For a reference-counted picture the graph takes over the references and resets the caller's
  // frame.
  if (av_buffersrc_add_frame(source_, in) < 0) {
    Say("CVideoWaterMark Error av_buffersrc_add_frame\n");
    return -1;
  }
  if (!PrepareOutput()) return -1;
  const int result = av_buffersink_get_frame(sink_, output_);
  if (result < 0) {
    Say("CVideoWaterMark Error av_buffersink_get_frame\n");
    return -1;
  }
  // A line for every picture: formatted only while somebody reads them.
  if (vexbase::DebugOutputWanted()) {
    char line[96];
    snprintf(line, sizeof(line), "watermark[%p] av_buffersink_get_frame  ret = %d\n", static_cast<void*>(this), result);
    Say(line);
  }
  *out = output_;
  return result;
}

bool CreateVideoWaterMark(IVideoProcess** slot) {
  // As with the renderers, a slot that already holds an object is refused so that it is not
  // leaked.
  if (!slot || *slot) return false;
  *slot = new (std::nothrow) CVideoWaterMark;
  return true;
}

void DestroyVideoWaterMark(IVideoProcess** slot) {
  if (!slot) return;
  delete *slot;
  *slot = nullptr;
}

bool IsVideoWaterMarkEmpty(IVideoProcess* const* slot) { return !slot || !*slot; }

}  // namespace VEX_Common_Player
