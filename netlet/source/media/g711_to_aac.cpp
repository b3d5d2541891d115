/*
 * Turns a recorded G.711 side file into an AAC side file with its own index. ConvertG711ToAac
 * walks the G.711 index, checks each entry against the data file, and passes the frame first to
 * SampleClock and then to the encoder. AacWriter appends what the encoder returns and asks the
 * clock for the recording time of its first sample. When the input ends, the encoder is drained
 * through the same writer.
 */
#include "g711_to_aac.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <corekit/log_file.h>

#include "aac_encoder.h"
#include "records/side_files.h"

namespace netlet {
namespace {

constexpr int kConvertChannel = 8;
constexpr size_t kG711FrameBytes = 1024;
constexpr size_t kAacFrameBytes = 4096;
constexpr uint64_t kEnoughAacBytes = 512;

// Where each G.711 frame handed to the encoder starts in samples, so an AAC
// frame's first sample can be given the time it was recorded at.
class SampleClock {
 public:
  SampleClock(int sampleRate, int channels) : rate_(sampleRate), channels_(channels) {}
  void Fed(const MediaIndexEntry& entry) {
    fed_.push_back({next_, entry});
    // G.711 holds one byte per sample and channel, so 320 bytes in two channels advance the clock
    // by 160 samples.
    next_ += entry.size / static_cast<uint32_t>(channels_);
  }
  // Valid only after a first Fed; the reference holds until the next one, which may move the
  // vector's storage.
  const MediaIndexEntry& Latest() const { return fed_.back().entry; }
  // The cursor only moves forward, so samples must be asked for in ascending order, after at least
  // one Fed. At 8000 Hz, sample 1184 in a frame that starts at sample 1024 with timestamp 5000
  // lies 160 samples in, and gets 5020.
  uint32_t TimeOf(int64_t sample) {
    while (cursor_ + 1 < fed_.size() && fed_[cursor_ + 1].start <= sample) ++cursor_;
    const FedFrame& at = fed_[cursor_];
    const int64_t ms = (sample - at.start) * 1000 / rate_;
    return static_cast<uint32_t>(static_cast<int64_t>(at.entry.timestamp) + ms);
  }

 private:
  struct FedFrame {
    int64_t start;
    MediaIndexEntry entry;
  };
  int rate_;
  int channels_;
  int64_t next_ = 0;
  size_t cursor_ = 0;
  std::vector<FedFrame> fed_;
};

#define NETLET_CONVERT_ERROR(...) \
  LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kConvertChannel, __VA_ARGS__)

class AacWriter {
 public:
  AacWriter(FILE* data, FILE* index, SampleClock* clock) : data_(data), index_(index), clock_(clock) {}
  void Write(const uint8_t* bytes, const AacFrame& frame) {
    // Supplies the fields an AAC entry inherits, so a G.711 frame must have been fed before the
    // first Write.
    const MediaIndexEntry& completing = clock_->Latest();
    if (frame.length == 0) {
      NETLET_CONVERT_ERROR("[ConvertG711ToAac] > encode aac error (frame index = %d)", completing.frameIndex);
      return;
    }
    // The data is flushed before its index entry is written, so an entry is not added for bytes
    // that failed to reach the file.
    if (std::fwrite(bytes, 1, frame.length, data_) != frame.length || std::fflush(data_) != 0) {
      NETLET_CONVERT_ERROR("[ConvertG711ToAac] > write aac file error (frame index = %d)", completing.frameIndex);
      return;
    }
    MediaIndexEntry entry = completing;
    entry.kind = 0;
    entry.keyFrame = 0;
    entry.size = frame.length;
    // Taken from the real file position, not a running sum, so bytes left by a failed write do not
    // shift later offsets.
    entry.offset = static_cast<uint64_t>(ftello(data_)) - frame.length;
    entry.timestamp = clock_->TimeOf(frame.firstSample);
    // Bytes without an index entry cannot be found again by a reader, so they do not count towards
    // the total.
    if (WriteIndexEntry(index_, entry)) total_ += frame.length;
  }
  uint64_t Total() const { return total_; }

 private:
  FILE* data_;
  FILE* index_;
  SampleClock* clock_;
  uint64_t total_ = 0;
};

}  // namespace

bool ConvertG711ToAac(const DownloadRecord& record, const std::string& g711Path, const std::string& g711IndexPath,
                      const std::string& aacPath, const std::string& aacIndexPath) {
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kConvertChannel,
                                       "[ConvertG711ToAac] nSampleRate = %d, nChannels = %d, nPCMBitSize = %d",
                                       record.nSampleRate, record.nChannels, record.nPCMBitSize);
  const int64_t g711Bytes = FileBytes(g711Path);
  // Zero channels must be refused here, because SampleClock divides by the channel count.
  if (g711Bytes < 0 || FileBytes(g711IndexPath) < 0 || record.nChannels == 0 || record.nPCMBitSize == 0) return false;
  UniqueFile g711(g711Bytes > 0 ? std::fopen(g711Path.c_str(), "rb") : nullptr);
  if (!g711) {
    NETLET_CONVERT_ERROR("[ConvertG711ToAac] > open g711 file fail");
    return false;
  }
  UniqueFile g711Index(FileBytes(g711IndexPath) > 0 ? std::fopen(g711IndexPath.c_str(), "rb") : nullptr);
  if (!g711Index) {
    NETLET_CONVERT_ERROR("[ConvertG711ToAac] > open g711 dat file fail");
    return false;
  }
  AacEncoderParams params{};
  params.audioCodec = static_cast<uint8_t>(record.nAudioCodec);
  params.channels = static_cast<uint8_t>(record.nChannels);
  params.sampleRate = record.nSampleRate == 0 ? 8000u : static_cast<uint32_t>(record.nSampleRate);
  params.pcmBitSize = static_cast<uint32_t>(record.nPCMBitSize);
  std::unique_ptr<G711AacEncoder> encoder = G711AacEncoder::Create(params);
  if (!encoder) {
    NETLET_CONVERT_ERROR("[ConvertG711ToAac] Easy_AACEncoder_Init fail");
    return false;
  }
  UniqueFile aac(std::fopen(aacPath.c_str(), "wb"));
  // Opened only if the data file opened, so the one check below covers both.
  UniqueFile aacIndex(aac ? std::fopen(aacIndexPath.c_str(), "wb") : nullptr);
  if (!aacIndex) {
    NETLET_CONVERT_ERROR("[ConvertG711ToAac] > open aac file fail");
    return false;
  }
  std::vector<uint8_t> in(kG711FrameBytes);
  std::vector<uint8_t> out(kAacFrameBytes);
  // The clock runs at the rate the encoder reports, since firstSample is converted to milliseconds
  // with it.
  SampleClock clock(encoder->SampleRate(), record.nChannels);
  AacWriter writer(aac.get(), aacIndex.get(), &clock);
  const uint32_t lastIndex = static_cast<uint32_t>(record.lastAudioEntry.frameIndex);
  MediaIndexEntry entry{};
  AacFrame frame;
  // Draining is held back until a frame was fed, because the writer needs an entry from the clock.
  bool fed = false;
  while (ReadIndexEntry(g711Index.get(), &entry)) {
    // Compared as unsigned, so a negative index also counts as past the last recorded frame and
    // ends the conversion.
    if (static_cast<uint32_t>(entry.frameIndex) > lastIndex) {
      NETLET_CONVERT_ERROR("[ConvertG711ToAac] > last audio frame index = %d", record.lastAudioEntry.frameIndex);
      break;
    }
    // A larger frame would overrun the input buffer. Skipped entries reach neither the clock nor
    // the encoder, so their sample counts stay in step.
    if (entry.size > kG711FrameBytes) {
      NETLET_CONVERT_ERROR("[ConvertG711ToAac] > large audio frame index = %d, size = %d", entry.frameIndex,
                      static_cast<int>(entry.size));
      continue;
    }
    // An entry is trusted only as far as the data file reaches.
    if (entry.size == 0 || entry.offset > static_cast<uint64_t>(g711Bytes) ||
        entry.size > static_cast<uint64_t>(g711Bytes) - entry.offset) {
      NETLET_CONVERT_ERROR("[ConvertG711ToAac] > audio frame outside the file, index = %d, size = %d", entry.frameIndex,
                      static_cast<int>(entry.size));
      continue;
    }
    // Frames that follow each other in the file need no seek.
    if (ftello(g711.get()) != static_cast<int64_t>(entry.offset) &&
        fseeko(g711.get(), static_cast<off_t>(entry.offset), SEEK_SET) != 0) {
      NETLET_CONVERT_ERROR("[ConvertG711ToAac] > seek g711 file index = %d, seek = %d", entry.frameIndex,
                      static_cast<int>(entry.offset));
      break;
    }
    if (std::fread(in.data(), 1, entry.size, g711.get()) != entry.size) {
      NETLET_CONVERT_ERROR("[ConvertG711ToAac] > read g711a file error (frame index = %d)", entry.frameIndex);
      break;
    }
    // The clock must know the frame before Encode runs, since an AAC frame returned by that call
    // is timed and indexed from it.
    clock.Fed(entry);
    fed = true;
    if (encoder->Encode(in.data(), entry.size, out.data(), out.size(), &frame) > 0) writer.Write(out.data(), frame);
  }
  while (fed && encoder->Drain(out.data(), out.size(), &frame) > 0) writer.Write(out.data(), frame);
  return writer.Total() > kEnoughAacBytes;
}

}  // namespace netlet

#undef NETLET_CONVERT_ERROR
