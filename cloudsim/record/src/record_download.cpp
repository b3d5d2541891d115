/*
 * Turns a download request into a finite run of RTP packet groups. SpanOf reduces the request to
 * begin and end offsets, the constructor places the stream on a key picture of the looping clip,
 * and Next sends one frame per call until the end offset. The position is a pass start plus a
 * frame index, so timestamps keep rising across repeats of the clip.
 */
#include "record_download.h"

namespace cloudsim::record {

// The sum wraps modulo 2^32: 1700000000 s with offset 0 gives 3487918080.
uint32_t RtpTimestampOf(int64_t seconds, uint64_t offsetMs) {
  return static_cast<uint32_t>(static_cast<uint64_t>(seconds) * 1000 + offsetMs);
}

DownloadSpan SpanOf(const RecordDownloadAsk& ask, uint32_t clipMs) {
  if (ask.end <= ask.start) return DownloadSpan{0, clipMs};
  DownloadSpan span;
  span.endMs = static_cast<uint64_t>(ask.end - ask.start) * 1000;
  const int64_t key = ask.startKeyTimestamp;
  if (ask.startVideoTimestamp != 0) {
    // Unsigned arithmetic follows the clock across its wrap.
    span.beginMs = static_cast<uint32_t>(ask.startKeyTimestamp - RtpTimestampOf(ask.start, 0));
  } else if (key > ask.start && key < ask.end) {
    span.beginMs = static_cast<uint64_t>(key - ask.start) * 1000;
  }
  // A begin outside the span falls back to the whole record. With start 100 and end 160, a key
  // timestamp of 99000 wraps to 4294966296, which is past 60000 and becomes 0.
  if (span.beginMs >= span.endMs) span.beginMs = 0;
  return span;
}

DownloadStream::DownloadStream(std::shared_ptr<const stream::StreamMedia> media, const RecordDownloadAsk& ask,
                               bool shortExtensions, int cutAfterPictures)
    : media_(std::move(media)),
      packer_(media_->codec),
      shortExtensions_(shortExtensions),
      cutAfterPictures_(cutAfterPictures) {
  recordStart_ = ask.end > ask.start ? ask.start : 0;
  const uint32_t clipMs = media_->durationMs > 0 ? media_->durationMs : 1;
  const DownloadSpan span = SpanOf(ask, clipMs);
  endMs_ = span.endMs;
  // The pass of the clip that holds the beginning, from its last key
  // picture at or before it: the file starts with a whole picture.
  passStartMs_ = span.beginMs - span.beginMs % clipMs;
  // With a 4000 ms clip and a begin of 9500, the pass starts at 8000 and the key picture is sought
  // up to 1500.
  const uint32_t intoPass = static_cast<uint32_t>(span.beginMs % clipMs);
  for (size_t i = 0; i < media_->frames.size() && media_->frames[i].timestampMs <= intoPass; ++i) {
    if (!media_->frames[i].audio && media_->frames[i].key) next_ = i;
  }
}

StreamStep DownloadStream::Next(std::string* bytes) {
  bytes->clear();
  if (next_ >= media_->frames.size()) {
    next_ = 0;
    passStartMs_ += media_->durationMs > 0 ? media_->durationMs : 1;
  }
  const stream::MediaFrame& frame = media_->frames[next_];
  const uint64_t at = passStartMs_ + frame.timestampMs;
  if (at >= endMs_) return StreamStep::kEnd;
  ++next_;
  std::vector<std::string> packets = packer_.Frame(frame, RtpTimestampOf(recordStart_, at));
  // pictures_ does not count this picture yet, so a limit of 2 cuts the third; five packets then
  // become two.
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
