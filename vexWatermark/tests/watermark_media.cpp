/*
 * Makes grey streams and PNGs by running ffmpeg, and turns encoded packets back into pictures
 * whose colours can be checked. Generated files go through MakeOnce; a stream is then split into
 * access units, ready for pushing. On the way back, DecodeH264 yields tightly packed planes, which
 * RegionMismatch samples through Picture::At and compares by Near. Failures show up as false or as
 * an empty or shorter vector.
 */
#include "watermark_media.h"

#include <cstdlib>

#include "vexor/testsupport/kept_media.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace watermark_test {
namespace {

// Largest difference allowed in each channel on its own: against a Y of 126, 140 passes and 141
// does not.
constexpr int kTolerance = 14;

// One word for the shell; the tests' arguments hold no apostrophe.
std::string Quoted(const std::string& argument) { return "'" + argument + "'"; }

// Every packet of a raw Annex-B file, split into access units by FFmpeg's
// own parser.
std::vector<AccessUnit> ReadAccessUnits(const std::string& path, const char* format) {
  std::vector<AccessUnit> units;
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), av_find_input_format(format), nullptr) < 0) return units;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(input, packet) >= 0) {
    // The bytes are copied because the unref below drops the packet's hold on them.
    units.push_back({std::vector<uint8_t>(packet->data, packet->data + packet->size),
                     (packet->flags & AV_PKT_FLAG_KEY) != 0});
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&input);
  return units;
}

// Copies the three planes out of the decoder's frame, which is reused for the next picture. It
// reads 8-bit planar 4:2:0 data.
Picture CopyPicture(const AVFrame* frame) {
  Picture picture;
  picture.width = frame->width;
  picture.height = frame->height;
  const auto plane = [frame](int index, int width, int height) {
    std::vector<uint8_t> bytes;
    for (int row = 0; row < height; ++row) {
      // A stored line can be longer than the visible row, so each row starts at a multiple of
      // linesize and only `width` bytes are taken.
      const uint8_t* line = frame->data[index] + row * frame->linesize[index];
      bytes.insert(bytes.end(), line, line + width);
    }
    return bytes;
  };
  picture.y = plane(0, frame->width, frame->height);
  // Chroma sizes round up, so a picture 5 pixels wide has 3 chroma samples per row.
  picture.u = plane(1, (frame->width + 1) / 2, (frame->height + 1) / 2);
  picture.v = plane(2, (frame->width + 1) / 2, (frame->height + 1) / 2);
  return picture;
}

}  // namespace

bool Ffmpeg(const std::vector<std::string>& arguments) {
  std::string command = "ffmpeg -nostdin -v error -y";
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  // With standard input empty, ffmpeg cannot stop to wait for an answer.
  return std::system((command + " < /dev/null").c_str()) == 0;
}

namespace {

// Runs FFmpeg whose last argument is the file it writes, made once per build.
bool FfmpegKeepingTheMedia(const std::vector<std::string>& arguments) {
  // The recipe is every argument but the last, so a changed size, rate or encoder option gives a
  // different recipe. The output path must therefore come last; MakeOnce receives it separately.
  std::string recipe;
  for (size_t i = 0; i + 1 < arguments.size(); ++i) recipe += Quoted(arguments[i]) + " ";
  return vextest::MakeOnce(recipe, arguments.back(), [&] { return Ffmpeg(arguments); });
}

}  // namespace

std::vector<AccessUnit> MakeGreyStream(const std::string& folder, VideoCodec codec, int width, int height,
                                       int frames, int gop, int bFrames) {
  const bool h264 = codec == VideoCodec::kH264;
  // The folder is joined as it stands, so it must end with a separator. The name depends on the
  // codec alone: two streams of one codec in the same folder share a path.
  const std::string path = folder + (h264 ? "grey.h264" : "grey.h265");
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  std::vector<std::string> arguments{"-f", "lavfi", "-i", "color=c=0x808080:s=" + size + ":r=25",
                                     "-frames:v", std::to_string(frames), "-pix_fmt", "yuv420p"};
  if (h264) {
    // Fixed B-frame placement and no scene-cut detection keep the encoder from choosing its own
    // frame types, so `gop` and `bFrames` decide the pattern.
    arguments.insert(arguments.end(), {"-c:v", "libx264", "-bf", std::to_string(bFrames), "-b_strategy", "0", "-g", std::to_string(gop), "-sc_threshold",
                                       "0", "-f", "h264", path});
  } else {
    // The same pattern for x265: equal minimum and maximum key intervals pin the key frames, and
    // closed GOPs keep pictures from referring across them.
    arguments.insert(arguments.end(), {"-c:v", "libx265", "-x265-params",
                                       "log-level=error:b-adapt=0:bframes=" + std::to_string(bFrames) + ":scenecut=0:open-gop=0:min-keyint=" +
                                           std::to_string(gop) + ":keyint=" + std::to_string(gop),
                                       "-f", "hevc", path});
  }
  if (!FfmpegKeepingTheMedia(arguments)) return {};
  return ReadAccessUnits(path, h264 ? "h264" : "hevc");
}

bool MakePng(const std::string& path, const std::string& colour, int width, int height,
             const std::string& lowerColour) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  std::string source = "color=c=" + colour + ":s=" + size;
  if (!lowerColour.empty()) {
    const std::string half = std::to_string(width) + "x" + std::to_string(height / 2);
    // Two sources of half the height are stacked, the first on top: height 100 gives 50 rows of
    // each colour.
    source = "color=c=" + colour + ":s=" + half + "[a];color=c=" + lowerColour + ":s=" + half + "[b];[a][b]vstack";
  }
  return FfmpegKeepingTheMedia({"-f", "lavfi", "-i", source, "-frames:v", "1", "-pix_fmt", "rgb24", path});
}

// Feeds the packets to a fresh decoder in vector order and gathers pictures as they come out,
// which with B-frames is display order rather than packet order. The packets' pts and flags are
// not passed on, so pictures must be matched by position.
std::vector<Picture> DecodeH264(const std::vector<OutputPacket>& packets, bool drain) {
  std::vector<Picture> pictures;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  if (avcodec_open2(context, codec, nullptr) == 0) {
    const auto receive = [&] {
      while (avcodec_receive_frame(context, frame) == 0) pictures.push_back(CopyPicture(frame));
    };
    for (const OutputPacket& output : packets) {
      // av_new_packet also allocates the zeroed padding that libavcodec needs behind the data.
      if (av_new_packet(packet, static_cast<int>(output.bytes.size())) < 0) break;
      std::copy(output.bytes.begin(), output.bytes.end(), packet->data);
      avcodec_send_packet(context, packet);
      av_packet_unref(packet);
      // Emptying the decoder after each packet leaves it ready to accept the next one.
      receive();
    }
    if (drain) {
      // A null packet starts draining, which releases the pictures held back for reordering.
      avcodec_send_packet(context, nullptr);
      receive();
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  return pictures;
}

Yuv Picture::At(int x, int yPos) const {
  // One chroma sample serves a 2x2 block. In a picture 6 wide, (5,3) reads luma 3 * 6 + 5 = 23 and
  // chroma 1 * 3 + 2 = 5. Coordinates must lie inside the picture.
  const int chroma = (yPos / 2) * ((width + 1) / 2) + x / 2;
  return Yuv{y[yPos * width + x], u[chroma], v[chroma]};
}

std::string RegionMismatch(const Picture& picture, int x, int y, int width, int height, const Yuv& colour) {
  constexpr int kRim = 2;
  // With x = 10 and width = 20, columns 12 to 27 are checked. A rectangle 4 pixels or less in
  // either direction has nothing left to check and counts as matching.
  for (int row = y + kRim; row < y + height - kRim; ++row) {
    for (int column = x + kRim; column < x + width - kRim; ++column) {
      const Yuv seen = picture.At(column, row);
      if (!Near(seen, colour)) {
        return "(" + std::to_string(column) + "," + std::to_string(row) + ") is " + Describe(seen) + ", not " +
               Describe(colour);
      }
    }
  }
  return {};
}

// Luma alone tells these four colours apart: the closest pair, grey and lime, differ by 19, more
// than the tolerance.
Yuv GreyYuv() { return {126, 128, 128}; }
Yuv RedYuv() { return {82, 90, 240}; }
Yuv LimeYuv() { return {145, 54, 34}; }
Yuv BlueYuv() { return {41, 240, 110}; }

bool Near(const Yuv& a, const Yuv& b) {
  return std::abs(a.y - b.y) <= kTolerance && std::abs(a.u - b.u) <= kTolerance && std::abs(a.v - b.v) <= kTolerance;
}

std::string Describe(const Yuv& colour) {
  return "Y" + std::to_string(colour.y) + " U" + std::to_string(colour.u) + " V" + std::to_string(colour.v);
}

}  // namespace watermark_test
