// The WAV-file capture: the data chunk of a RIFF/WAVE file of PCM samples,
// read on the capture's thread and handed to the sink block by block, as
// fast as it takes them. Chunk sizes are checked against the file, so a
// damaged header refuses the file instead of reading past it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "vexor/audio/audio_capture.h"

namespace vexaudio {

namespace {

constexpr uint16_t kPcmFormatTag = 1;
constexpr uint32_t kFmtChunkMinBytes = 16;
// Bounds the block that ReadAll allocates.
constexpr uint32_t kLargestBlockBytes = 1u << 20;

// Assembled byte by byte, so the host's byte order does not matter. The top byte is cast first
// because shifting it by 24 as an int could run into the sign bit.
uint32_t ReadU32(const uint8_t* at) { return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24; }
uint16_t ReadU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

struct WavLayout {
  AudioFormat format;
  long dataOffset = 0;
  uint32_t dataBytes = 0;
};

// Measures by seeking to the end, then rewinds, so the caller can read the header straight away. A
// failing ftell gives -1 and is refused.
bool WavFileSize(std::FILE* file, long* size) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  *size = std::ftell(file);
  return *size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
}

// Walks the chunks after the RIFF header up to the data chunk.
bool ReadWavLayout(std::FILE* file, WavLayout* layout) {
  long fileSize = 0;
  uint8_t header[12];
  if (!WavFileSize(file, &fileSize) || std::fread(header, 1, sizeof header, file) != sizeof header) return false;
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return false;
  bool haveFormat = false;
  long at = sizeof header;
  while (at + 8 <= fileSize) {
    uint8_t chunk[8];
    if (std::fseek(file, at, SEEK_SET) != 0 || std::fread(chunk, 1, sizeof chunk, file) != sizeof chunk) return false;
    const uint32_t size = ReadU32(chunk + 4);
    const long body = at + 8;
    // Not negative, since the loop condition guarantees the 8 header bytes.
    const long available = fileSize - body;
    if (std::memcmp(chunk, "data", 4) == 0) {
      // The format must come before the samples, or there would be nothing to compare with the
      // format asked for.
      if (!haveFormat) return false;
      layout->dataOffset = body;
      // A writer that could not seek back leaves the size open: the file's
      // end closes the chunk.
      layout->dataBytes = static_cast<uint32_t>(std::min<long>(size, available));
      return true;
    }
    // Tested after the data chunk was dealt with, because only that chunk may claim more bytes
    // than the file has.
    if (size > available) return false;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t fmt[kFmtChunkMinBytes];
      if (size < kFmtChunkMinBytes || std::fread(fmt, 1, sizeof fmt, file) != sizeof fmt) return false;
      if (ReadU16(fmt) != kPcmFormatTag) return false;
      layout->format.channels = ReadU16(fmt + 2);
      layout->format.sampleRate = ReadU32(fmt + 4);
      layout->format.bitsPerSample = ReadU16(fmt + 14);
      haveFormat = true;
    }
    // RIFF pads chunks of odd size with one byte: a 5-byte chunk at 12 has its body at 20, and the
    // next chunk starts at 26.
    at = body + static_cast<long>(size) + (size & 1);
  }
  return false;
}

bool SameFormat(const AudioFormat& a, const AudioFormat& b) {
  return a.sampleRate == b.sampleRate && a.channels == b.channels && a.bitsPerSample == b.bitsPerSample;
}

// Open leaves the file at the first sample byte and Start launches ReadAll. From then on the
// reader thread alone uses file_, remaining_ and sink_, until Close has joined it.
class WavFileCapture final : public AudioCapture {
 public:
  WavFileCapture(std::string path, std::shared_ptr<CaptureProgress> progress)
      : path_(std::move(path)), progress_(std::move(progress)) {}
  ~WavFileCapture() override { Close(); }

  // A file that can be opened counts as one device whatever it holds; its contents are judged in
  // Open.
  uint32_t DeviceCount() override {
    std::FILE* file = std::fopen(path_.c_str(), "rb");
    if (!file) return 0;
    std::fclose(file);
    return 1;
  }

  bool Open(const AudioFormat& format, uint32_t blockBytes, CaptureSink sink) override {
    // Joins any earlier reader before its file and sink are replaced. An Open that fails
    // afterwards therefore leaves the capture closed.
    Close();
    if (blockBytes == 0 || blockBytes > kLargestBlockBytes || !sink) return false;
    std::FILE* file = std::fopen(path_.c_str(), "rb");
    if (!file) return false;
    WavLayout layout;
    if (!ReadWavLayout(file, &layout) || !SameFormat(layout.format, format) ||
        std::fseek(file, layout.dataOffset, SEEK_SET) != 0) {
      std::fclose(file);
      return false;
    }
    file_ = file;
    remaining_ = layout.dataBytes;
    blockBytes_ = blockBytes;
    sink_ = std::move(sink);
    return true;
  }

  bool Start() override {
    std::lock_guard<std::mutex> guard(threadLock_);
    // A reader that has run to the end stays joinable until Close, so a second Start is refused
    // even then; hearing the file again takes a new Open.
    if (!file_ || reader_.joinable()) return false;
    // Close, which Open also calls, leaves this set; without the reset ReadAll would end before
    // its first block.
    stop_ = false;
    reader_ = std::thread(&WavFileCapture::ReadAll, this);
    return true;
  }

  void Close() override {
    {
      std::lock_guard<std::mutex> guard(threadLock_);
      stop_ = true;
      // Waits for a sink call in progress, so the file and sink can be dropped below. The sink
      // must not call Close itself, as the thread would then join itself.
      if (reader_.joinable()) reader_.join();
    }
    if (file_) std::fclose(file_);
    file_ = nullptr;
    sink_ = nullptr;
  }

 private:
  void ReadAll() {
    std::vector<uint8_t> block(blockBytes_);
    while (!stop_ && remaining_ > 0) {
      // The last block may be short: 20800 bytes in blocks of 1024 make 20 full ones and one of
      // 320.
      const uint32_t want = std::min(blockBytes_, remaining_);
      const size_t got = std::fread(block.data(), 1, want, file_);
      // Reached on a read error or when the file has become shorter; the hand-out ends there and
      // is still reported as finished.
      if (got == 0) break;
      remaining_ -= static_cast<uint32_t>(got);
      sink_(block.data(), static_cast<uint32_t>(got));
      if (progress_) progress_->NoteDelivered(static_cast<uint32_t>(got));
    }
    // A hand-out cut short by Close is not reported as finished.
    if (progress_ && !stop_) progress_->NoteFinished();
  }

  const std::string path_;
  const std::shared_ptr<CaptureProgress> progress_;
  std::mutex threadLock_;
  std::thread reader_;
  // Atomic because ReadAll polls it without threadLock_, which Close holds while it joins.
  std::atomic<bool> stop_{false};
  std::FILE* file_ = nullptr;
  uint32_t remaining_ = 0;
  uint32_t blockBytes_ = 0;
  CaptureSink sink_;
};

}  // namespace

std::unique_ptr<AudioCapture> CreateWavFileCapture(std::string path, std::shared_ptr<CaptureProgress> progress) {
  return std::make_unique<WavFileCapture>(std::move(path), std::move(progress));
}

}  // namespace vexaudio
