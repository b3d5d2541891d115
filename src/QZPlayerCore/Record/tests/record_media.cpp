/*
 * Turns media files into packets for a recorder and reports what a recorded file holds. SourceFile
 * and G711Packets produce packets stamped in milliseconds, which SampleOf lends to the recorder.
 * Afterwards ReadMp4 lists streams and packets without decoding, while FirstPictureLuma and
 * DecodedAudio decode through DecodeStream. A file that can't be opened gives an empty result or
 * -1 instead of a test failure, so the caller has to check.
 */
#include "record_media.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace recordtest {

namespace {

// The time base that stream times are converted to: 3600 ticks of a 1/90000 stream become 40.
constexpr AVRational kMs{1, 1000};

// Runs every packet of the file's best stream of `type` through its
// decoder, handing each decoded frame to `use`; false to stop early.
void DecodeStream(const std::string& path, AVMediaType type, const std::function<bool(const AVFrame*)>& use) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return;
  const AVCodec* codec = nullptr;
  // Any failure here ends as a null context, which skips the decoding but still reaches the
  // cleanup at the end.
  const int index = avformat_find_stream_info(format, nullptr) >= 0
                        ? av_find_best_stream(format, type, -1, -1, &codec, 0)
                        : -1;
  AVCodecContext* context = index >= 0 && codec ? avcodec_alloc_context3(codec) : nullptr;
  if (context && avcodec_parameters_to_context(context, format->streams[index]->codecpar) >= 0 &&
      avcodec_open2(context, codec, nullptr) >= 0) {
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool more = true;
    // One packet may give no frame or several, so frames are taken until the decoder has none
    // ready. When `use` returns false, `more` ends both this loop and the reading loop.
    auto drain = [&] {
      while (more && avcodec_receive_frame(context, frame) >= 0) more = use(frame);
    };
    while (more && av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == index && avcodec_send_packet(context, packet) >= 0) drain();
      av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input has ended, so it gives out the frames it held
    // back. After an early stop `more` is already false and drain hands over nothing.
    avcodec_send_packet(context, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
  avcodec_free_context(&context);
  avformat_close_input(&format);
}

}  // namespace

QZMediaSample SampleOf(const MediaPacket& packet) {
  QZMediaSample sample{};
  sample.timestamp = packet.timestamp;
  sample.flags = packet.key ? SAMPLE_FLAG_KEY_FRAME : 0;
  sample.size = static_cast<uint32_t>(packet.data.size());
  // The cast is needed because the sample's pointer is not const. The packet must outlive the
  // sample.
  sample.data = const_cast<uint8_t*>(packet.data.data());
  return sample;
}

SourceFile::SourceFile(const std::string& path) {
  // Closing sets format_ back to null, which is what ok() tests, and both stream indexes stay at
  // -1.
  if (avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(format_, nullptr) < 0) {
    avformat_close_input(&format_);
    return;
  }
  video_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  audio_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
}

SourceFile::~SourceFile() { avformat_close_input(&format_); }

// The index is also negative when the file did not open, so format_ is not touched then. The
// result belongs to format_ and lasts only as long as this object.
const AVCodecParameters* SourceFile::video() const { return video_ >= 0 ? format_->streams[video_]->codecpar : nullptr; }

const AVCodecParameters* SourceFile::audio() const { return audio_ >= 0 ? format_->streams[audio_]->codecpar : nullptr; }

// Reading takes the demuxer to the end of the file and nothing rewinds it, so a second call finds
// no packets.
std::vector<MediaPacket> SourceFile::Packets() {
  std::vector<MediaPacket> packets;
  if (!ok()) return packets;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(format_, packet) >= 0) {
    if (packet->stream_index == video_ || packet->stream_index == audio_) {
      const AVStream* stream = format_->streams[packet->stream_index];
      // Priming audio may start before 0; the stream sources stamp it 0.
      const int64_t time = std::max<int64_t>(0, packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts);
      MediaPacket out;
      out.video = packet->stream_index == video_;
      // The time is at least 0 here, which keeps the cast from wrapping: -1024 ticks of 1/44100 s
      // are about -23 ms and would turn into 4294967273.
      out.timestamp = static_cast<uint32_t>(av_rescale_q(time, stream->time_base, kMs));
      out.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
      out.data.assign(packet->data, packet->data + packet->size);
      packets.push_back(std::move(out));
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return packets;
}

std::vector<MediaPacket> G711Packets(const std::string& path, uint32_t start, size_t bytes, int sampleRate) {
  std::vector<MediaPacket> packets;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return packets;
  std::vector<uint8_t> chunk(bytes);
  size_t samples = 0;
  // A last piece shorter than `bytes` is dropped, so all payloads have the same size.
  while (std::fread(chunk.data(), 1, bytes, file) == bytes) {
    MediaPacket packet;
    // G.711 has one byte per sample, so bytes count as samples. With 320 bytes at 8000 Hz the
    // packets fall at start, start + 40, start + 80. Working from the running total keeps rounding
    // errors from adding up.
    packet.timestamp = start + static_cast<uint32_t>(samples * 1000 / static_cast<size_t>(sampleRate));
    packet.data = chunk;
    packets.push_back(std::move(packet));
    samples += bytes;
  }
  std::fclose(file);
  return packets;
}

const StreamReport* Mp4Report::Of(int type) const {
  // The first stream of the type wins. The pointer leads into `streams`, so the report must
  // outlive it.
  for (const StreamReport& stream : streams)
    if (stream.type == type) return &stream;
  return nullptr;
}

const StreamReport* Mp4Report::video() const { return Of(AVMEDIA_TYPE_VIDEO); }

const StreamReport* Mp4Report::audio() const { return Of(AVMEDIA_TYPE_AUDIO); }

Mp4Report ReadMp4(const std::string& path) {
  Mp4Report report;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return report;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    report.ok = true;
    report.format = format->iformat->name;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      const AVStream* stream = format->streams[i];
      StreamReport s;
      s.type = stream->codecpar->codec_type;
      s.codecId = stream->codecpar->codec_id;
      s.sampleRate = stream->codecpar->sample_rate;
      s.channels = stream->codecpar->ch_layout.nb_channels;
      s.width = stream->codecpar->width;
      s.extradata.assign(stream->codecpar->extradata, stream->codecpar->extradata + stream->codecpar->extradata_size);
      // Without a stated duration durationMs stays 0.
      if (stream->duration != AV_NOPTS_VALUE) s.durationMs = av_rescale_q(stream->duration, stream->time_base, kMs);
      report.streams.push_back(std::move(s));
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
      // The loop above added one report per stream without skipping any, so the packet's stream
      // index also selects its report.
      StreamReport& s = report.streams[static_cast<size_t>(packet->stream_index)];
      s.pts.push_back(av_rescale_q(packet->pts, format->streams[packet->stream_index]->time_base, kMs));
      s.keys.push_back((packet->flags & AV_PKT_FLAG_KEY) != 0);
      s.payloads.emplace_back(packet->data, packet->data + packet->size);
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
  }
  avformat_close_input(&format);
  return report;
}

int FirstPictureLuma(const std::string& path, int x, int y) {
  int luma = -1;
  DecodeStream(path, AVMEDIA_TYPE_VIDEO, [&](const AVFrame* frame) {
    // Rows may be padded, so the offset uses the line size and not the width: (40, 30) with a line
    // size of 384 is byte 11560. A point outside the picture leaves -1.
    if (x < frame->width && y < frame->height) luma = frame->data[0][y * frame->linesize[0] + x];
    return false;
  });
  return luma;
}

std::vector<float> DecodedAudio(const std::string& path) {
  std::vector<float> samples;
  DecodeStream(path, AVMEDIA_TYPE_AUDIO, [&](const AVFrame* frame) {
    // In this planar format data[0] holds the first channel alone. Frames in another sample format
    // are passed over and add nothing.
    if (frame->format == AV_SAMPLE_FMT_FLTP) {
      const auto* first = reinterpret_cast<const float*>(frame->data[0]);
      samples.insert(samples.end(), first, first + frame->nb_samples);
    }
    return true;
  });
  return samples;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that can't be opened gives the same empty list as an empty one.
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  // readdir promises no order, and the tests compare the names with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace recordtest
