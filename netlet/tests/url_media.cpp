#include "url_media.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdlib>

namespace netlet::testing {

bool MakeClip(const std::string& path, const ClipRecipe& recipe) {
  const std::string seconds = std::to_string(recipe.seconds);
  std::string video = "testsrc=size=320x240:rate=25";
  if (!recipe.drawBox.empty()) video = "color=c=" + recipe.drawBox + ":size=320x240:rate=25";
  std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i " + video +
                        " -f lavfi -i sine=frequency=440:sample_rate=44100 -ac 2 -t " + seconds + " -c:v " +
                        recipe.videoEncoder + " -pix_fmt yuv420p -g 25 -bf 0";
  if (recipe.videoEncoder == "libx265") command += " -x265-params log-level=none:bframes=0";
  command += " -c:a aac -b:a 64k";
  command += recipe.transportStream ? " -f mpegts " : " -movflags +faststart -f mp4 ";
  command += "'" + path + "'";
  return std::system(command.c_str()) == 0;
}

ClipPackets CountPackets(const std::string& path) {
  ClipPackets counts;
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return counts;
  if (avformat_find_stream_info(in, nullptr) >= 0) {
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(in, packet) >= 0) {
      const AVCodecParameters* par = in->streams[packet->stream_index]->codecpar;
      if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
        ++counts.video;
        counts.videoCodec = avcodec_get_name(par->codec_id);
      }
      if (par->codec_type == AVMEDIA_TYPE_AUDIO) ++counts.audio;
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
  }
  avformat_close_input(&in);
  return counts;
}

std::vector<std::string> MuxerAdtsFrames(const std::string& path) {
  std::vector<std::string> frames;
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return frames;
  AVFormatContext* out = nullptr;
  int audio = -1;
  if (avformat_find_stream_info(in, nullptr) >= 0) audio = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (audio >= 0 && avformat_alloc_output_context2(&out, nullptr, "adts", nullptr) >= 0) {
    AVStream* stream = avformat_new_stream(out, nullptr);
    avcodec_parameters_copy(stream->codecpar, in->streams[audio]->codecpar);
    stream->time_base = in->streams[audio]->time_base;
    if (avio_open_dyn_buf(&out->pb) == 0 && avformat_write_header(out, nullptr) >= 0) {
      AVPacket* packet = av_packet_alloc();
      while (av_read_frame(in, packet) >= 0) {
        if (packet->stream_index == audio) {
          packet->stream_index = 0;
          av_write_frame(out, packet);
        }
        av_packet_unref(packet);
      }
      av_packet_free(&packet);
      av_write_trailer(out);
      uint8_t* bytes = nullptr;
      const int size = avio_close_dyn_buf(out->pb, &bytes);
      out->pb = nullptr;
      const std::string all(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
      av_free(bytes);
      for (size_t at = 0; at + 7 <= all.size();) {
        const auto* h = reinterpret_cast<const uint8_t*>(all.data() + at);
        const size_t length = (h[3] & 3u) << 11 | static_cast<size_t>(h[4]) << 3 | h[5] >> 5;
        if (length < 7 || at + length > all.size()) break;
        frames.push_back(all.substr(at, length));
        at += length;
      }
    }
  }
  if (out) avformat_free_context(out);
  avformat_close_input(&in);
  return frames;
}

}  // namespace netlet::testing
