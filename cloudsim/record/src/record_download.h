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

class DownloadStream {
 public:
  DownloadStream(std::shared_ptr<const stream::StreamMedia> media, const RecordDownloadAsk& ask,
                 bool shortExtensions);

  // The bytes of the next frame's packets; false when the media is over.
  bool Next(std::string* bytes);
  // Packets handed out so far.
  size_t Packets() const { return packets_; }

 private:
  std::shared_ptr<const stream::StreamMedia> media_;
  RtpPacker packer_;
  bool shortExtensions_;
  std::vector<bool> skipped_;  // frames the client has already
  size_t next_ = 0;
  size_t packets_ = 0;
};

}  // namespace cloudsim::record
