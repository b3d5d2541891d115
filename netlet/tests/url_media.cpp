/*
 * Makes test media by running the ffmpeg program through the shell, and reads files back with
 * libavformat and libavcodec, or with ffprobe for a summary line. The reading functions share no
 * state: each opens the file itself and closes it before it returns. When a file cannot be opened
 * they give back empty results instead of an error, so a caller has to check the counts or sizes
 * it gets.
 */
#include "url_media.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace netlet::testing {

bool MakeClip(const std::string& path, const ClipRecipe& recipe) {
  const std::string seconds = std::to_string(recipe.seconds);
  std::string video = "testsrc=size=320x240:rate=25";
  if (!recipe.drawBox.empty()) video = "color=c=" + recipe.drawBox + ":size=320x240:rate=25";
  // Both lavfi sources are endless, and -t ends them: 4 seconds at 25 pictures a second give 100
  // pictures, with a key picture at least every 25. Without B pictures, the order in the file is
  // the order of display.
  std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i " + video +
                        " -f lavfi -i sine=frequency=440:sample_rate=44100 -ac 2 -t " + seconds + " -c:v " +
                        recipe.videoEncoder + " -pix_fmt yuv420p -g 25 -bf 0";
  // x265 has a log level and a B-picture setting of its own, so both go into its parameter string.
  if (recipe.videoEncoder == "libx265") command += " -x265-params log-level=none:bframes=0";
  command += " -c:a aac -b:a 64k";
  if (recipe.offsetSeconds > 0) command += " -output_ts_offset " + std::to_string(recipe.offsetSeconds);
  // With faststart the MP4 index comes before the media, so a file cut short at its end can still
  // be opened.
  command += recipe.transportStream ? " -f mpegts " : " -movflags +faststart -f mp4 ";
  // The quotes let the path hold spaces; it must not hold a single quote itself.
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

// Remuxes the file's AAC packets, undecoded, into a memory buffer and cuts that buffer into frames
// by the length each ADTS header states.
std::vector<std::string> MuxerAdtsFrames(const std::string& path) {
  std::vector<std::string> frames;
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return frames;
  AVFormatContext* out = nullptr;
  int audio = -1;
  if (avformat_find_stream_info(in, nullptr) >= 0) audio = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (audio >= 0 && avformat_alloc_output_context2(&out, nullptr, "adts", nullptr) >= 0) {
    AVStream* stream = avformat_new_stream(out, nullptr);
    // The copied parameters include the AAC configuration, from which the muxer builds its
    // headers; packets from an MP4 file carry none.
    avcodec_parameters_copy(stream->codecpar, in->streams[audio]->codecpar);
    stream->time_base = in->streams[audio]->time_base;
    if (avio_open_dyn_buf(&out->pb) == 0 && avformat_write_header(out, nullptr) >= 0) {
      AVPacket* packet = av_packet_alloc();
      while (av_read_frame(in, packet) >= 0) {
        if (packet->stream_index == audio) {
          // The output has one stream, so the packet's index in the input would not fit it.
          packet->stream_index = 0;
          av_write_frame(out, packet);
        }
        av_packet_unref(packet);
      }
      av_packet_free(&packet);
      av_write_trailer(out);
      uint8_t* bytes = nullptr;
      // Closing frees the I/O context and hands over the buffer, which is then ours to free;
      // out->pb would dangle if it were not cleared.
      const int size = avio_close_dyn_buf(out->pb, &bytes);
      out->pb = nullptr;
      const std::string all(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
      av_free(bytes);
      for (size_t at = 0; at + 7 <= all.size();) {
        const auto* h = reinterpret_cast<const uint8_t*>(all.data() + at);
        // The 13-bit length, header included, is spread over three bytes: the low 2 bits of h[3],
        // all of h[4] and the top 3 bits of h[5]. For 0x80, 0x2E, 0x5F that is 0 + 46 * 8 + 2 =
        // 370.
        const size_t length = (h[3] & 3u) << 11 | static_cast<size_t>(h[4]) << 3 | h[5] >> 5;
        // A length of 0 would keep the loop on the same spot for ever; one past the end means a
        // frame that is not whole.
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

namespace {

void SampleDecoded(AVCodecContext* decoder, AVFrame* picture, const std::vector<PixelPoint>& points,
                   std::vector<std::vector<Yuv>>* out) {
  // One packet may yield no picture or several, so this takes pictures until the decoder has none
  // ready.
  while (avcodec_receive_frame(decoder, picture) == 0) {
    std::vector<Yuv> samples;
    for (const PixelPoint& p : points) {
      const int luma = picture->data[0][p.y * picture->linesize[0] + p.x];
      // This reads 8-bit 4:2:0 planes, whose chroma has half the width and height: point (50, 230)
      // is luma row 230 but chroma row 115, column 25. Rows are linesize bytes apart, which may
      // exceed the width. Points must lie inside the picture, as nothing checks them.
      const int cb = picture->data[1][(p.y / 2) * picture->linesize[1] + p.x / 2];
      const int cr = picture->data[2][(p.y / 2) * picture->linesize[2] + p.x / 2];
      samples.push_back(Yuv{luma, cb, cr});
    }
    out->push_back(samples);
    av_frame_unref(picture);
  }
}

}  // namespace

std::vector<std::vector<Yuv>> SamplePictures(const std::string& path, const std::vector<PixelPoint>& points) {
  std::vector<std::vector<Yuv>> pictures;
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return pictures;
  const int video = avformat_find_stream_info(in, nullptr) >= 0
                        ? av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                        : -1;
  // Without a video stream or a decoder for it, the pointers stay null, the decoding is skipped
  // and the cleanup below still runs.
  const AVCodec* codec = video >= 0 ? avcodec_find_decoder(in->streams[video]->codecpar->codec_id) : nullptr;
  AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (decoder && avcodec_parameters_to_context(decoder, in->streams[video]->codecpar) >= 0 &&
      avcodec_open2(decoder, codec, nullptr) >= 0) {
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    while (av_read_frame(in, packet) >= 0) {
      if (packet->stream_index == video && avcodec_send_packet(decoder, packet) >= 0) {
        SampleDecoded(decoder, picture, points, &pictures);
      }
      av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input has ended, so it gives out the pictures it
    // still holds; without this the last ones could be absent from the result.
    avcodec_send_packet(decoder, nullptr);
    SampleDecoded(decoder, picture, points, &pictures);
    av_frame_free(&picture);
    av_packet_free(&packet);
  }
  avcodec_free_context(&decoder);
  avformat_close_input(&in);
  return pictures;
}

bool MakePicture(const std::string& path, int width, int height, int boxWidth, int boxHeight, const std::string& colour) {
  // Made under a plain name and renamed, so the shell never sees the name.
  const std::string made = std::filesystem::path(path).parent_path().string() + "/made_picture.png";
  // The picture turns to RGBA before padding, so that the added area can be transparent. A 960x540
  // box in 1920x1080 covers the top-left quarter.
  const std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i color=c=" + colour +
                              ":size=" + std::to_string(boxWidth) + "x" + std::to_string(boxHeight) +
                              " -vf format=rgba,pad=" + std::to_string(width) + ":" + std::to_string(height) +
                              ":0:0:color=black@0.0 -frames:v 1 '" + made + "'";
  std::error_code error;
  if (std::system(command.c_str()) != 0) return false;
  // The error_code form reports a failed rename as false instead of throwing.
  std::filesystem::rename(made, path, error);
  return !error;
}

std::string ProbedVideoStream(const std::string& path) {
  // -count_frames makes ffprobe decode the stream, which is what fills in nb_read_frames.
  const std::string command = "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                              "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" + path + "'";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ',')) out.pop_back();
  return out;
}

}  // namespace netlet::testing
