#pragma once
// One download of a record connection: the record's media over the span
// the client asks for, as interleaved RTP packets, a frame at a time. The
// device's clip is played over and over across the span. Timestamps are
// the device's clock, milliseconds since 1970 (modulo 2^32), so the files
// of one device follow each other on one time line.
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
// start (s_tm). The span runs from s_tm to e_tm. A client that holds
// pictures already (a last video timestamp) resumes at its last key
// picture, whose RTP timestamp start_i_timestamp then is: what it receives
// twice it leaves out when it composes. Otherwise a start_i_timestamp
// between s_tm and e_tm is the time (seconds since 1970) the client cuts
// the record at. An ask without a span gets one pass of the clip.
struct DownloadSpan {
  uint64_t beginMs = 0;
  uint64_t endMs = 0;
};
DownloadSpan SpanOf(const RecordDownloadAsk& ask, uint32_t clipMs);
// The RTP timestamp of a moment `offsetMs` after `seconds` since 1970.
uint32_t RtpTimestampOf(int64_t seconds, uint64_t offsetMs);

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
  int64_t recordStart_ = 0;
  uint64_t endMs_ = 0;
  uint64_t passStartMs_ = 0;  // where the clip's current pass began
  size_t next_ = 0;           // the clip frame sent next
  size_t packets_ = 0;
  int cutAfterPictures_;
  int pictures_ = 0;
};

}  // namespace cloudsim::record
