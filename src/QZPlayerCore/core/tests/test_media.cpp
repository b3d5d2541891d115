/*
 * Runs ffmpeg through the shell to make a media file, then reads that file back with libavformat.
 * A MediaFile is usable only if opening, probing and choosing a stream all succeeded in its
 * constructor; otherwise stream_ stays negative, and the readers check this through ok() before
 * they touch format_.
 */
#include "test_media.h"

#include <cstdlib>

#include "vexor/testsupport/kept_media.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace playercore_test {

bool MakeMedia(const std::string& arguments, const std::string& output) {
  // The arguments stay unquoted so that the shell splits them into options.
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " '" + output + "'";
  return vextest::MakeOnce(arguments, output, [&] { return std::system(command.c_str()) == 0; });
}

MediaFile::MediaFile(const std::string& path, bool video) {
  if (avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0) return;
  if (avformat_find_stream_info(format_, nullptr) < 0) return;
  stream_ = av_find_best_stream(format_, video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
}

MediaFile::~MediaFile() { avformat_close_input(&format_); }

const AVCodecParameters* MediaFile::parameters() const {
  return ok() ? format_->streams[stream_]->codecpar : nullptr;
}

// Reads on from the current position without seeking back, so call it once per file.
std::vector<std::vector<uint8_t>> MediaFile::Packets() {
  std::vector<std::vector<uint8_t>> packets;
  if (!ok()) return packets;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(format_, packet) >= 0) {
    if (packet->stream_index == stream_) packets.emplace_back(packet->data, packet->data + packet->size);
    // Packets of other streams hold a reference too, so this stands outside the test.
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return packets;
}

}  // namespace playercore_test
