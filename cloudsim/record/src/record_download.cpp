#include "record_download.h"

#include <algorithm>

namespace cloudsim::record {

DownloadStream::DownloadStream(std::shared_ptr<const stream::StreamMedia> media, const RecordDownloadAsk& ask,
                               bool shortExtensions)
    : media_(std::move(media)), packer_(media_->codec), shortExtensions_(shortExtensions) {
  // A resumed download goes on behind the frames the client has: the
  // frame indexes count the video and audio frames it wrote.
  int videoToSkip = std::max(ask.videoFrameIndex, 0);
  int audioToSkip = std::max(ask.audioFrameIndex, 0);
  skipped_.assign(media_->frames.size(), false);
  for (size_t i = 0; i < media_->frames.size(); ++i) {
    int& left = media_->frames[i].audio ? audioToSkip : videoToSkip;
    if (left > 0) {
      --left;
      skipped_[i] = true;
    }
  }
}

bool DownloadStream::Next(std::string* bytes) {
  bytes->clear();
  while (next_ < media_->frames.size() && skipped_[next_]) ++next_;
  if (next_ >= media_->frames.size()) return false;
  const stream::MediaFrame& frame = media_->frames[next_++];
  for (const std::string& packet : packer_.Frame(frame)) {
    if (shortExtensions_ && !frame.audio) {
      bytes->append(packer_.ShortExtension());
      ++packets_;
    }
    bytes->append(packet);
    ++packets_;
  }
  return true;
}

}  // namespace cloudsim::record
