/*
 * Demuxes an MP4 file into plain facts: ReadMp4 first lists the streams, then adds each packet to
 * its stream's entry, and a file that cannot be opened or probed gives opened = false and no
 * streams.
 */
#include "mp4_check.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace netlet::testing {

// Points into streams, so the result is valid only while this object lives and the vector is
// unchanged; null if no stream is video.
const Mp4Stream* Mp4Facts::Video() const {
  for (const Mp4Stream& s : streams) {
    if (s.video) return &s;
  }
  return nullptr;
}

const Mp4Stream* Mp4Facts::Audio() const {
  for (const Mp4Stream& s : streams) {
    if (!s.video) return &s;
  }
  return nullptr;
}

Mp4Facts ReadMp4(const std::string& path) {
  Mp4Facts facts;
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return facts;
  if (avformat_find_stream_info(in, nullptr) < 0) {
    avformat_close_input(&in);
    return facts;
  }
  facts.opened = true;
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    const AVStream* st = in->streams[i];
    Mp4Stream s;
    s.codec = avcodec_get_name(st->codecpar->codec_id);
    s.video = st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    s.durationMs = av_rescale_q(st->duration, st->time_base, AVRational{1, 1000});
    facts.streams.push_back(s);
  }
  AVPacket* packet = av_packet_alloc();
  while (packet && av_read_frame(in, packet) >= 0) {
    // Entries were pushed in stream order, so the packet's index fits both lists.
    Mp4Stream& s = facts.streams[static_cast<size_t>(packet->stream_index)];
    ++s.packets;
    if (packet->flags & AV_PKT_FLAG_KEY) ++s.keyPackets;
    s.ptsMs.push_back(av_rescale_q(packet->pts, in->streams[packet->stream_index]->time_base, AVRational{1, 1000}));
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&in);
  return facts;
}

}  // namespace netlet::testing
