#pragma once
// One download of a record connection: the record's media over the span
// the client asks for, as interleaved RTP packets, a frame at a time. The
// device's clip is played over and over across the span, its timestamps
// running on in milliseconds from the record's start (the ask's s_tm).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cloudsim/record_server.h"
#include "record_rtp.h"

namespace cloudsim::record {

enum class StreamStep {
  kFrame,  // the bytes of the next frame's packets
  kCut,    // half the packets of a picture, where the cut was asked for
  kEnd,    // the span is over
};

// Where a download begins and ends, in milliseconds from the record's
// start. The span runs from s_tm to e_tm; a start_i_timestamp between the
// two is the time (seconds since 1970) the client cuts the record at. A
// client that holds pictures already (a last video timestamp) resumes at
// its last key picture, start_i_timestamp then being that picture's RTP
// timestamp: what it receives twice it leaves out when it composes. An ask
// without a span gets one pass of the clip.
struct DownloadSpan {
  uint64_t beginMs = 0;
  uint64_t endMs = 0;
};
DownloadSpan SpanOf(const RecordDownloadAsk& ask, uint32_t clipMs);

class DownloadStream {
 public:
  // `cutAfterPictures` >= 0: the picture after that many is cut (or the
  // first later one that travels in more than one packet).
  DownloadStream(std::shared_ptr<const stream::StreamMedia> media, const RecordDownloadAsk& ask,
                 bool shortExtensions, int cutAfterPictures = -1);

  StreamStep Next(std::string* bytes);
  // Packets and pictures handed out so far.
  size_t Packets() const { return packets_; }
  int Pictures() const { return pictures_; }

 private:
  std::shared_ptr<const stream::StreamMedia> media_;
  RtpPacker packer_;
  bool shortExtensions_;
  uint64_t endMs_ = 0;
  uint64_t passStartMs_ = 0;  // where the clip's current pass began
  size_t next_ = 0;           // the clip frame sent next
  size_t packets_ = 0;
  int cutAfterPictures_;
  int pictures_ = 0;
};

}  // namespace cloudsim::record
