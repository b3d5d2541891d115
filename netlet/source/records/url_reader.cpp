/*
 * Turns the packets FFmpeg reads from a URL into frames in the caller's own buffer. Open builds
 * the input, picks one video and one audio stream and readies what they need: a start-code filter
 * for the video, an ADTS configuration for AAC. ReadFrame then takes one packet per call, passes
 * it to TakeVideo or TakeAudio and stamps the result through the timeline. The state sits in Impl,
 * which Close puts back to its starting values, so a reader can be opened again after a failure or
 * an earlier URL.
 */
#include "url_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

#include <cstring>
#include <string>

#include <InterruptBudget.h>
#include <OpenOptions.h>

#include "mediakit/adts_header.h"
#include "url_timeline.h"

namespace netlet {
namespace {

constexpr uint32_t kRtmpBudgetMs = 6000;

bool IsRtmp(const char* url) { return std::strncmp(url, "rtmp:", 5) == 0; }

// Null means that there is no filter for the codec, which SetUpAnnexB takes as "copy the packets",
// not as a failure.
const char* AnnexBFilterOf(AVCodecID codec) {
  if (codec == AV_CODEC_ID_H264) return "h264_mp4toannexb";
  if (codec == AV_CODEC_ID_HEVC) return "hevc_mp4toannexb";
  return nullptr;
}

// Presentation time is preferred, decoding time is the fallback, and a packet with neither counts
// as 0. With a 1/90000 time base a stamp of 180000 gives 2000 ms.
uint32_t MillisecondsOf(const AVPacket* packet, AVRational timeBase) {
  const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
  if (stamp == AV_NOPTS_VALUE) return 0;
  return static_cast<uint32_t>(av_rescale_q(stamp, timeBase, AVRational{1, 1000}));
}

}  // namespace

struct CUrlReader::Impl {
  VEX_Common_HLS::InterruptBudget* budget = nullptr;
  VEX_Common_HLS::TlsOpenHook tls;
  AVFormatContext* input = nullptr;
  AVBSFContext* annexB = nullptr;
  AVPacket* packet = nullptr;
  AVPacket* filtered = nullptr;
  int videoIndex = -1;
  int audioIndex = -1;
  bool rtmp = false;
  bool started = false;
  bool audioIsAac = false;
  bool adtsKnown = false;
  VEX_Common_Player::AdtsConfig adts;
  UrlTimeline timeline;
  uint32_t baseMs = 0;

  // The FFmpeg free functions accept null and set the pointers to null, so this may run twice or
  // after an Open that got only part of the way.
  void Close() {
    av_bsf_free(&annexB);
    av_packet_free(&packet);
    av_packet_free(&filtered);
    avformat_close_input(&input);
    videoIndex = audioIndex = -1;
    started = adtsKnown = audioIsAac = rtmp = false;
    timeline = UrlTimeline{};
    baseMs = 0;
  }

  // The input parameters and time base must be in place before av_bsf_init, which reads them. On
  // failure the half-made filter stays in annexB, and Open's Close frees it.
  bool SetUpAnnexB(const AVStream* video) {
    const char* name = AnnexBFilterOf(video->codecpar->codec_id);
    if (!name) return true;  // any other codec is copied as it comes
    const AVBitStreamFilter* filter = av_bsf_get_by_name(name);
    if (!filter || av_bsf_alloc(filter, &annexB) < 0) return false;
    if (avcodec_parameters_copy(annexB->par_in, video->codecpar) < 0) return false;
    annexB->time_base_in = video->time_base;
    return av_bsf_init(annexB) >= 0;
  }

  // The packet in start-code form, into `frame`; false when it makes none.
  int TakeVideo(UrlFrame* frame) {
    const AVPacket* out = packet;
    if (annexB) {
      // A successful send moves the packet's contents into the filter and leaves `packet` blank,
      // so nothing after this may read its size, flags or stamps.
      if (av_bsf_send_packet(annexB, packet) < 0) return 0;
      av_packet_unref(filtered);
      if (av_bsf_receive_packet(annexB, filtered) < 0) return 0;
      out = filtered;
    }
    if (out->size <= 0) return 0;
    // The size is checked again because the filter can make the packet larger than the one
    // ReadFrame measured, for instance by inserting parameter sets before a key frame.
    if (static_cast<uint32_t>(out->size) > frame->buffer.size()) return kTooLarge;
    std::memcpy(frame->buffer.data(), out->data, static_cast<size_t>(out->size));
    frame->length = static_cast<uint32_t>(out->size);
    return 1;
  }

  // AAC without a header gets one built from the stream's configuration,
  // with this packet's own length.
  int TakeAudio(UrlFrame* frame) {
    size_t header = 0;
    uint8_t adtsBytes[VEX_Common_Player::kAdtsHeaderBytes];
    // An ADTS header starts with the byte 0xFF, so a packet that begins with it is taken to have
    // its header already and is copied as it is.
    const bool raw = audioIsAac && adtsKnown && !(packet->size > 0 && packet->data[0] == 0xFF);
    if (raw && VEX_Common_Player::WriteAdtsHeader(adts, static_cast<size_t>(packet->size), adtsBytes)) {
      header = sizeof adtsBytes;
    }
    const size_t length = header + static_cast<size_t>(packet->size);
    if (length > frame->buffer.size()) return kTooLarge;
    if (length == 0) return 0;
    if (header) std::memcpy(frame->buffer.data(), adtsBytes, header);
    std::memcpy(frame->buffer.data() + header, packet->data, static_cast<size_t>(packet->size));
    frame->length = static_cast<uint32_t>(length);
    return 1;
  }
};

CUrlReader::CUrlReader(VEX_Common_HLS::InterruptBudget* budget) : impl_(std::make_unique<Impl>()) {
  impl_->budget = budget;
}

CUrlReader::~CUrlReader() { Close(); }

void CUrlReader::Close() { impl_->Close(); }

int CUrlReader::Open(const char* url, int32_t resumeMs, bool annexB) {
  Impl& r = *impl_;
  r.Close();
  if (!url || !*url) return kNoUrl;
  r.rtmp = IsRtmp(url);
  r.tls.caFile = VEX_Common_HLS::ServiceCaFile();
  r.input = VEX_Common_HLS::NewGuardedFormatContext(r.budget, &r.tls);
  if (!r.input) return kNotOpened;
  AVDictionary* options = VEX_Common_HLS::BuildOpenOptions(url, true);
  VEX_Common_HLS::AddTlsVerification(&options, r.tls.caFile);
  const int opened = avformat_open_input(&r.input, url, nullptr, &options);
  av_dict_free(&options);
  // FFmpeg also sets the pointer to null here, so a later ReadFrame answers kNoFrame.
  if (opened < 0) return kNotOpened;  // FFmpeg freed the context
  if (avformat_find_stream_info(r.input, nullptr) < 0) {
    r.Close();
    return kNoStreamInfo;
  }
  // The loop does not stop at the first match, so the last stream of a type wins: with video,
  // audio, audio the audio index is 2.
  for (unsigned i = 0; i < r.input->nb_streams; ++i) {
    const AVCodecParameters* par = r.input->streams[i]->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) r.videoIndex = static_cast<int>(i);
    if (par->codec_type == AVMEDIA_TYPE_AUDIO) r.audioIndex = static_cast<int>(i);
  }
  if (r.videoIndex < 0) {
    r.Close();
    return kNoVideo;
  }
  if (r.audioIndex >= 0) {
    const AVCodecParameters* audio = r.input->streams[r.audioIndex]->codecpar;
    r.audioIsAac = audio->codec_id == AV_CODEC_ID_AAC;
    r.adtsKnown = r.audioIsAac && VEX_Common_Player::ReadAudioSpecificConfig(
                                      audio->extradata, static_cast<size_t>(audio->extradata_size), &r.adts);
  }
  // Resuming at 5000 gives a base of 5001, so the first new video frame lands 1 ms behind the
  // resume point instead of on it.
  r.baseMs = resumeMs > 0 ? static_cast<uint32_t>(resumeMs) + 1 : 0;
  r.packet = av_packet_alloc();
  r.filtered = av_packet_alloc();
  if (!r.packet || !r.filtered || (annexB && !r.SetUpAnnexB(r.input->streams[r.videoIndex]))) {
    r.Close();
    return kNotOpened;
  }
  return kOpened;
}

int CUrlReader::ReadFrame(UrlFrame* frame) {
  Impl& r = *impl_;
  if (!frame || !r.input) return kNoFrame;
  frame->length = 0;
  // The budget is restarted per read, so it limits the wait for one packet and not the length of
  // the whole download.
  r.budget->restart(r.rtmp ? kRtmpBudgetMs : VEX_Common_HLS::InterruptBudget::kReadBudgetMs);
  const int read = av_read_frame(r.input, r.packet);
  if (read < 0) return read;
  // The packet's reference is dropped on every return below, including those that skip the packet;
  // after the filter has taken the contents this does nothing.
  struct Unref {
    AVPacket* p;
    ~Unref() { av_packet_unref(p); }
  } unref{r.packet};
  // This comes before the stream check, so an oversized packet of an unused stream is reported as
  // kTooLarge too.
  if (static_cast<uint32_t>(r.packet->size) > frame->buffer.size()) return kTooLarge;
  const bool video = r.packet->stream_index == r.videoIndex;
  const bool audio = r.packet->stream_index == r.audioIndex;
  if (!video && !audio) return kRead;
  // Nothing is delivered before the first video key frame.
  if (!r.started && !(video && r.packet->flags == AV_PKT_FLAG_KEY)) return kRead;
  // Key flag and time are read before TakeVideo, because the filter empties the packet.
  const bool key = (r.packet->flags & AV_PKT_FLAG_KEY) != 0;
  // Each stream's time is read in its own time base.
  const uint32_t ms = MillisecondsOf(r.packet, r.input->streams[r.packet->stream_index]->time_base);
  const int taken = video ? r.TakeVideo(frame) : r.TakeAudio(frame);
  if (taken == kTooLarge) {
    frame->length = 0;
    return kTooLarge;
  }
  if (taken == 0) return kRead;
  // Set only once a frame was really made: a key packet that yields nothing does not open the way
  // for the audio behind it.
  r.started = true;
  frame->kind = video ? UrlFrame::kVideo : UrlFrame::kAudio;
  frame->key = video && key ? 1 : 0;
  frame->timestamp = (video ? r.timeline.Video(ms) : r.timeline.Audio(ms)) + r.baseMs;
  return kRead;
}

}  // namespace netlet
