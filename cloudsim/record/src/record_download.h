#pragma once
// One download of a record connection: the frames of the record's media
// from where the client resumes, as interleaved RTP packets, a frame at a
// time.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "cloudsim/record_server.h"
#include "record_rtp.h"

namespace cloudsim::record {

enum class StreamStep {
  kFrame,  // the bytes of the next frame's packets
  kCut,    // half the packets of a picture, where the cut was asked for
  kEnd,    // the media is over
};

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
  std::vector<bool> skipped_;  // frames the client has already
  size_t next_ = 0;
  size_t packets_ = 0;
  int cutAfterPictures_;
  int pictures_ = 0;
};

}  // namespace cloudsim::record
