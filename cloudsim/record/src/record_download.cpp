#include "record_download.h"

#include <algorithm>

namespace cloudsim::record {

DownloadStream::DownloadStream(std::shared_ptr<const stream::StreamMedia> media, const RecordDownloadAsk& ask,
                               bool shortExtensions, int cutAfterPictures)
    : media_(std::move(media)),
      packer_(media_->codec),
      shortExtensions_(shortExtensions),
      cutAfterPictures_(cutAfterPictures) {
  // A resumed download goes on behind the frames the client has: its
  // frame indexes are those of the last video and audio frame it wrote.
  int videoToSkip = std::max(ask.videoFrameIndex + 1, 0);
  int audioToSkip = std::max(ask.audioFrameIndex + 1, 0);
  skipped_.assign(media_->frames.size(), false);
  for (size_t i = 0; i < media_->frames.size(); ++i) {
    int& left = media_->frames[i].audio ? audioToSkip : videoToSkip;
    if (left > 0) {
      --left;
      skipped_[i] = true;
    }
  }
}

StreamStep DownloadStream::Next(std::string* bytes) {
  bytes->clear();
  while (next_ < media_->frames.size() && skipped_[next_]) ++next_;
  if (next_ >= media_->frames.size()) return StreamStep::kEnd;
  const stream::MediaFrame& frame = media_->frames[next_++];
  std::vector<std::string> packets = packer_.Frame(frame);
  const bool cut = !frame.audio && cutAfterPictures_ >= 0 && pictures_ >= cutAfterPictures_ && packets.size() > 1;
  if (!frame.audio) ++pictures_;
  if (cut) packets.resize(packets.size() / 2);
  for (const std::string& packet : packets) {
    if (shortExtensions_ && !frame.audio) {
      bytes->append(packer_.ShortExtension());
      ++packets_;
    }
    bytes->append(packet);
    ++packets_;
  }
  return cut ? StreamStep::kCut : StreamStep::kFrame;
}

}  // namespace cloudsim::record
