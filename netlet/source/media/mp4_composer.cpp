/*
 * Builds an MP4 file from a video side file and, when present, an audio side file, without
 * encoding anything again. SetUp lets libavformat probe the start of each input for stream
 * parameters, creates the output streams and writes the header. Interleave then reads frames
 * directly through the side indexes, taking each time from the stream whose millisecond clock is
 * behind, and hands them to the muxer. Run finishes with the trailer. Both streams share the key
 * frame gate and the video's first timestamp, which place them on one timeline.
 */
#include "mp4_composer.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <cstdio>
#include <memory>
#include <vector>

#include <corekit/log_file.h>

#include "bounded_input.h"
#include "records/side_files.h"

namespace netlet {
namespace {

constexpr int kComposeChannel = 2;
constexpr int64_t kClockUnset = -1;
// Equals 2^32 - 1 ms, about 49.7 days, so an ended stream loses the clock comparison in Interleave
// to one still running below it.
constexpr int64_t kClockEnded = 4294967295LL;
constexpr int64_t kLeastVideoBytes = 10;
constexpr size_t kVideoBufferBytes = 1048576;
// No frame a record server sends is larger; an entry that says otherwise
// is damaged.
constexpr uint32_t kLargestVideoFrame = 4 * 1024 * 1024;
constexpr uint32_t kLargestAudioFrame = 64 * 1024;
constexpr uint32_t kRestartBelowMs = 5000;

#define NETLET_COMPOSE_LOG(level, ...) \
  LogFile::GetInstance()->level(__FILE__, __LINE__, kComposeChannel, __VA_ARGS__)

std::string AvError(int code) {
  char text[256] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

UniqueFile OpenRead(const std::string& path) {
  return UniqueFile(path.empty() ? nullptr : std::fopen(path.c_str(), "rb"));
}

// One elementary stream read through its index.
struct IndexedStream {
  const char* name = "video";
  UniqueFile data;
  UniqueFile index;
  int64_t dataBytes = 0;
  // Position in the output timeline in milliseconds, built by adding timestamp steps, so it goes
  // on growing when the 32-bit timestamps wrap.
  int64_t clock = kClockUnset;
  // The last clock step, and the frame length taken while there is none:
  // each packet lasts as long as the step before it, so the last frame of
  // the file keeps a length and stays inside the track.
  int64_t step = 0;
  // 40 ms is 25 frames a second; it stands unless AddStream learns a rate from the probed stream.
  int64_t frameMs = 40;
  // The last entry whose frame was taken. Skipped entries do not change it.
  MediaIndexEntry last{};
  std::vector<uint8_t> buffer;
  uint32_t largest = kLargestVideoFrame;
  int outIndex = -1;
};

// kSkip goes on to the stream's next entry, kEnd closes the stream for the rest of the run, and
// kFrame leaves the frame in its buffer.
enum class Take { kSkip, kEnd, kFrame };

// Serves a single Run. It keeps references to the record, the inputs and the stop flag, so these
// must outlive it.
class Composer {
 public:
  Composer(const DownloadRecord& record, const ComposeInputs& inputs, const std::atomic<bool>& work)
      : record_(record), inputs_(inputs), work_(work) {
    audio_.name = "audio";
    audio_.largest = kLargestAudioFrame;
  }
  // The inputs are closed in the body because the BoundedInput members they read through are
  // destroyed right after it. The output's I/O context must be closed before the format context
  // that holds its pointer is freed.
  ~Composer() {
    avformat_close_input(&videoIn_);
    avformat_close_input(&audioIn_);
    if (out_ && out_->pb && !(out_->oformat->flags & AVFMT_NOFILE)) avio_closep(&out_->pb);
    avformat_free_context(out_);
  }

  // Success takes a written trailer, at least one video packet and no muxing error. Clearing the
  // stop flag is not a failure in itself: the trailer is still written, and a file with some video
  // returns 0.
  int Run() {
    if (!SetUp()) return 1;
    Interleave();
    const int trailer = av_write_trailer(out_);
    if (trailer < 0) NETLET_COMPOSE_LOG(WriteErrorLog, "[SwitchToShow] Error writing trailer; error=%s", AvError(trailer).c_str());
    return trailer < 0 || written_ == 0 || muxFailed_ ? 1 : 0;
  }

 private:
  // On failure whatever was opened stays in the member pointers for the destructor to close.
  bool OpenInput(const std::string& path, const char* what, BoundedInput* file, AVFormatContext** in) {
    int code = file->Open(path, in);
    if (code < 0) {
      NETLET_COMPOSE_LOG(WriteErrorLog, "[SwitchToShow] Could not open input %s file; error=%s", what, AvError(code).c_str());
      return false;
    }
    code = avformat_find_stream_info(*in, nullptr);
    if (code < 0) {
      NETLET_COMPOSE_LOG(WriteErrorLog, "[SwitchToShow] Failed to retrieve input %s stream information; error=%s", what,
                         AvError(code).c_str());
      return false;
    }
    return true;
  }

  // Uses the first stream of the wanted type and ignores others. The output index is kept for
  // Interleave to address packets with.
  bool AddStream(AVFormatContext* in, AVMediaType type, IndexedStream* stream) {
    for (unsigned i = 0; i < in->nb_streams; ++i) {
      if (in->streams[i]->codecpar->codec_type != type) continue;
      AVStream* out = avformat_new_stream(out_, nullptr);
      if (!out) {
        NETLET_COMPOSE_LOG(WriteErrorLog, "[SwitchToShow] Failed allocating output stream; error=%s", "");
        return false;
      }
      if (avcodec_parameters_copy(out->codecpar, in->streams[i]->codecpar) < 0) {
        NETLET_COMPOSE_LOG(WriteErrorLog, "[SwitchToShow] Failed to copy context from input to output stream codec context");
        return false;
      }
      // A tag from the source container may not be valid in MP4; zero lets the muxer choose its
      // own.
      out->codecpar->codec_tag = 0;
      // Only a request: the muxer may choose another time base when the header is written.
      out->time_base = AVRational{1, 1000};
      const AVCodecParameters* par = in->streams[i]->codecpar;
      if (type == AVMEDIA_TYPE_AUDIO && par->sample_rate > 0) {
        // 1024 samples at 8000 Hz give 128 ms. 1024 is also assumed when the probe reports no
        // frame size.
        stream->frameMs = (par->frame_size > 0 ? par->frame_size : 1024) * 1000LL / par->sample_rate;
      } else if (in->streams[i]->avg_frame_rate.num > 0 && in->streams[i]->avg_frame_rate.den > 0) {
        // The inverse of the frame rate in milliseconds, rounded to nearest: 25/1 gives 40,
        // 30000/1001 gives 33.
        stream->frameMs = av_rescale(1000, in->streams[i]->avg_frame_rate.den, in->streams[i]->avg_frame_rate.num);
      }
      stream->outIndex = out->index;
      return true;
    }
    NETLET_COMPOSE_LOG(WriteErrorLog, "[SwitchToShow] no %s stream in its side file", stream->name);
    return false;
  }

  // Opens the data a second time, apart from the capped input used for probing, so that frames
  // beyond the cap can be read.
  bool OpenSideFiles(IndexedStream* stream, const std::string& data, const std::string& index) {
    stream->data = OpenRead(data);
    stream->index = OpenRead(index);
    stream->dataBytes = FileBytes(data);
    return stream->data && stream->index;
  }

  bool SetUp() {
    const int64_t videoBytes = FileBytes(inputs_.video);
    const int64_t indexBytes = FileBytes(inputs_.videoIndex);
    if (videoBytes < kLeastVideoBytes || indexBytes < kLeastVideoBytes) return false;
    // Absent audio files make the result video-only, but audio that exists and cannot be probed
    // fails the whole composition below.
    bool videoOnly = inputs_.videoOnly || FileBytes(inputs_.audio) < 0 || FileBytes(inputs_.audioIndex) < 0;
    if (!OpenInput(inputs_.video, "video", &videoFile_, &videoIn_)) return false;
    if (!videoOnly && !OpenInput(inputs_.audio, "audio", &audioFile_, &audioIn_)) return false;
    const int code = avformat_alloc_output_context2(&out_, nullptr, "mp4", inputs_.output.c_str());
    if (code < 0 || !out_) {
      NETLET_COMPOSE_LOG(WriteErrorLog, "[SwitchToShow] Could not create output context; error=%s", AvError(code).c_str());
      return false;
    }
    if (!AddStream(videoIn_, AVMEDIA_TYPE_VIDEO, &video_)) return false;
    if (!videoOnly && !AddStream(audioIn_, AVMEDIA_TYPE_AUDIO, &audio_)) return false;
    if (!(out_->oformat->flags & AVFMT_NOFILE) && avio_open(&out_->pb, inputs_.output.c_str(), AVIO_FLAG_WRITE) < 0) {
      NETLET_COMPOSE_LOG(WriteErrorLog, "[SwitchToShow] Could not open output file; fileName=%s", inputs_.output.c_str());
      return false;
    }
    // The header describes the streams, so both must have been added and the output opened before
    // this call.
    if (avformat_write_header(out_, nullptr) < 0) {
      NETLET_COMPOSE_LOG(WriteErrorLog, "[SwitchToShow] Error occurred when opening output file");
      return false;
    }
    if (!OpenSideFiles(&video_, inputs_.video, inputs_.videoIndex)) video_.clock = kClockEnded;
    // Marking the audio ended from the start keeps Interleave on the video, so the unset outIndex
    // of a video-only run is not used.
    if (videoOnly || !OpenSideFiles(&audio_, inputs_.audio, inputs_.audioIndex)) audio_.clock = kClockEnded;
    return true;
  }

  // Reads the frame of `entry` into the stream's buffer; kSkip or kEnd
  // when it cannot be had.
  Take ReadFrame(IndexedStream* s, const MediaIndexEntry& entry) {
    // The offset is checked first so that the subtraction cannot wrap. With 1000 data bytes,
    // offset 900 and size 200, only 100 bytes remain and the entry is skipped.
    if (entry.size == 0 || entry.size > s->largest || entry.offset > static_cast<uint64_t>(s->dataBytes) ||
        entry.size > static_cast<uint64_t>(s->dataBytes) - entry.offset) {
      NETLET_COMPOSE_LOG(WriteErrorLog, "[SwitchToShow] read [%s] damaged entry, index :%d ts :%u size : %u offset : %llu",
                         s->name, entry.frameIndex, entry.timestamp, entry.size,
                         static_cast<unsigned long long>(entry.offset));
      return Take::kSkip;
    }
    // The video buffer starts at 1 MiB, so typical frames do not make it grow again and again.
    if (entry.size > s->buffer.size()) s->buffer.resize(s == &video_ ? std::max<size_t>(kVideoBufferBytes, entry.size) : entry.size);
    if (ftello(s->data.get()) != static_cast<int64_t>(entry.offset) &&
        fseeko(s->data.get(), static_cast<off_t>(entry.offset), SEEK_SET) != 0) {
      NETLET_COMPOSE_LOG(WriteErrorLog, "[SwitchToShow] read [%s] seek error, index :%d ts :%u size : %u", s->name,
                         entry.frameIndex, entry.timestamp, entry.size);
      return Take::kSkip;
    }
    // The entry lies within the measured file, yet its bytes did not come, so the stream ends here
    // instead of trying further entries.
    if (std::fread(s->buffer.data(), 1, entry.size, s->data.get()) != entry.size) {
      NETLET_COMPOSE_LOG(WriteErrorLog, "[SwitchToShow] read [%s] err frame, index :%d ts :%u size : %u", s->name,
                         entry.frameIndex, entry.timestamp, entry.size);
      return Take::kEnd;
    }
    return Take::kFrame;
  }

  // Timestamps compare with wrap-around, as RTP timestamps do: a step of
  // less than half the 32-bit range is forward.
  Take Order(IndexedStream* s, const MediaIndexEntry& entry, bool* restart) {
    *restart = false;
    // The first frame has no predecessor to compare with.
    if (s->clock == kClockUnset) return Take::kFrame;
    const IndexOrder order = OrderOfTimestamp(s->last.timestamp, entry.timestamp);
    if (order == IndexOrder::kAhead) return Take::kFrame;
    if (order == IndexOrder::kRestart) {
      NETLET_COMPOSE_LOG(WriteInfoLog, "[SwitchToShow] read [%s] timestamp rollback, index :%d ts :%u size : %u", s->name,
                         entry.frameIndex, entry.timestamp, entry.size);
      *restart = true;
      return Take::kFrame;
    }
    NETLET_COMPOSE_LOG(WriteErrorLog, "[SwitchToShow] read [%s] ignore; dwIndex = %d, ts :%u size : %u", s->name,
                       entry.frameIndex, entry.timestamp, entry.size);
    // An equal timestamp lands here too. Letting it through would add a zero step, and the muxer
    // expects decode times that rise.
    return Take::kSkip;
  }

  // The clock and last move only after the frame has been read, so a skipped frame leaves its time
  // to the next one: with 1000, a damaged 1040, then 1080, the step becomes 80.
  Take TakeFrame(IndexedStream* s, MediaIndexEntry* entry) {
    if (!ReadIndexEntry(s->index.get(), entry)) {
      NETLET_COMPOSE_LOG(WriteErrorLog, "[SwitchToShow] read [%s] end of index", s->name);
      return Take::kEnd;
    }
    const bool isVideo = s == &video_;
    // Only a video key frame opens the gate, but it holds back audio as well, so the file does not
    // start with sound that precedes its first decodable picture.
    if (isVideo && entry->keyFrame) keyGate_ = true;
    if (!keyGate_) {
      NETLET_COMPOSE_LOG(WriteErrorLog, "[SwitchToShow] read [%s] pass iframe, index :%d ts :%u size : %u", s->name,
                         entry->frameIndex, entry->timestamp, entry->size);
      return Take::kSkip;
    }
    // The unsigned comparison makes a negative index end the video too.
    if (isVideo && static_cast<uint32_t>(entry->frameIndex) > static_cast<uint32_t>(record_.lastVideoEntry.frameIndex)) {
      NETLET_COMPOSE_LOG(WriteErrorLog, "[SwitchToShow] read [video] invaild, index :%d ts :%u size : %u",
                         entry->frameIndex, entry->timestamp, entry->size);
      return Take::kEnd;
    }
    bool restart = false;
    // Ordering is settled before the read, so an ignored frame costs no file access.
    if (Order(s, *entry, &restart) == Take::kSkip) return Take::kSkip;
    const Take read = ReadFrame(s, *entry);
    if (read != Take::kFrame) return read;
    if (s->clock == kClockUnset) {
      if (isVideo) videoBase_ = entry->timestamp;
      // Audio starts relative to the first video frame: with a video base of 1000, audio stamped
      // 1040 starts at 40 and audio stamped 950 at -50. The signed cast keeps this right across a
      // timestamp wrap.
      s->clock = isVideo ? 0 : static_cast<int32_t>(entry->timestamp - videoBase_);
    } else {
      // Unsigned subtraction carries over a wrap: from 4294967290 to 34 is 40 ms. After a restart
      // the real gap is unknown, so 1 ms just keeps the clock rising.
      s->step = restart ? 1 : static_cast<uint32_t>(entry->timestamp - s->last.timestamp);
      s->clock += s->step;
    }
    s->last = *entry;
    return Take::kFrame;
  }

  void Interleave() {
    AVPacket* packet = av_packet_alloc();
    while (packet && work_) {
      // Ties go to the video. Both clocks start unset and equal, so video entries are read until
      // one yields a frame or the video ends, and only then is audio touched.
      IndexedStream* s = video_.clock > audio_.clock ? &audio_ : &video_;
      MediaIndexEntry entry{};
      const Take taken = TakeFrame(s, &entry);
      if (taken == Take::kEnd) s->clock = kClockEnded;
      // Must come before the skip test, since the entry that ends the second stream carries no
      // frame and would otherwise loop once more.
      if (video_.clock == kClockEnded && audio_.clock == kClockEnded) break;
      if (taken != Take::kFrame) continue;
      // Read from the stream each time because writing the header may have replaced the requested
      // 1/1000.
      const AVRational base = out_->streams[s->outIndex]->time_base;
      // The packet only borrows the buffer. Having no reference-counted owner, it is copied by the
      // muxer when queued, which lets the next frame overwrite the buffer.
      packet->data = s->buffer.data();
      packet->size = static_cast<int>(entry.size);
      // Presentation and decode time are the same, so frames are taken to be stored in display
      // order. Clock 40 in a 1/16000 base becomes 640.
      packet->pts = packet->dts = av_rescale_q_rnd(s->clock, AVRational{1, 1000}, base,
                                                   static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
      // A stream's first packet has no step yet and takes the nominal frame length instead.
      packet->duration = av_rescale_q(s->step > 0 ? s->step : s->frameMs, AVRational{1, 1000}, base);
      packet->pos = -1;
      packet->stream_index = s->outIndex;
      packet->flags = entry.keyFrame ? AV_PKT_FLAG_KEY : 0;
      NETLET_COMPOSE_LOG(WriteInfoLog, "[SwitchToShow] Write [%s] index:%d ts:%u size:%5u pts:%lld", s->name,
                         entry.frameIndex, entry.timestamp, entry.size, static_cast<long long>(packet->pts));
      const int code = av_interleaved_write_frame(out_, packet);
      if (code < 0) {
        NETLET_COMPOSE_LOG(WriteErrorLog, "[SwitchToShow] Error muxing packet; error=%s", AvError(code).c_str());
        muxFailed_ = true;
        break;
      }
      // Audio is not counted, so a run that muxed only sound is reported as failed by Run.
      if (s == &video_) ++written_;
    }
    av_packet_free(&packet);
  }

  const DownloadRecord& record_;
  const ComposeInputs& inputs_;
  const std::atomic<bool>& work_;
  // What the two contexts read the streams' parameters from.
  BoundedInput videoFile_;
  BoundedInput audioFile_;
  AVFormatContext* videoIn_ = nullptr;
  AVFormatContext* audioIn_ = nullptr;
  AVFormatContext* out_ = nullptr;
  IndexedStream video_;
  IndexedStream audio_;
  uint32_t videoBase_ = 0;
  // Once open it stays open for the rest of the run, for both streams.
  bool keyGate_ = false;
  int written_ = 0;
  bool muxFailed_ = false;
};

#undef NETLET_COMPOSE_LOG

}  // namespace

// Shared with the watermark pass, so both judge a record's timestamps alike. After 60000, a
// timestamp of 100 is a restart, because it is below 5000 and 5100 is still less than 60000. After
// 5050 the same 100 is merely behind.
IndexOrder OrderOfTimestamp(uint32_t last, uint32_t timestamp) {
  if (static_cast<int32_t>(timestamp - last) > 0) return IndexOrder::kAhead;
  if (timestamp < kRestartBelowMs && static_cast<uint64_t>(timestamp) + kRestartBelowMs < last) return IndexOrder::kRestart;
  return IndexOrder::kBehind;
}

// The temporary Composer is destroyed before the caller receives the result, so the output file is
// already closed by then.
int SwitchToShow(const DownloadRecord& record, const ComposeInputs& inputs, const std::atomic<bool>& work) {
  return Composer(record, inputs, work).Run();
}

}  // namespace netlet
