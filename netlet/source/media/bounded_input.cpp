/*
 * Lets libavformat read a file through custom I/O callbacks that pretend it ends at a cap. Open
 * measures the file, caps limit_ at kProbeBytes and hands libavformat a context whose reads and
 * seeks come back to Read and Seek. These two share position_ and limit_, so the object must stay
 * alive and in place until the format context is closed.
 */
#include "bounded_input.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>

namespace netlet {
namespace {
constexpr int kBoundedIoBufferBytes = 64 * 1024;
}  // namespace

BoundedInput::~BoundedInput() {
  if (io_ != nullptr) {
    // The buffer is freed through io_ because libavformat may have replaced the one Open
    // allocated, and avio_context_free does not free it.
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  if (file_ != nullptr) std::fclose(file_);
}

int BoundedInput::Open(const std::string& path, AVFormatContext** context) {
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return AVERROR(errno != 0 ? errno : ENOENT);
  if (fseeko(file_, 0, SEEK_END) != 0) return AVERROR(EIO);
  // A failed ftello gives -1, which min keeps, so the next check catches it.
  limit_ = std::min<int64_t>(ftello(file_), kProbeBytes);
  if (limit_ < 0 || fseeko(file_, 0, SEEK_SET) != 0) return AVERROR(EIO);
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBoundedIoBufferBytes));
  if (buffer == nullptr) return AVERROR(ENOMEM);
  io_ = avio_alloc_context(buffer, kBoundedIoBufferBytes, 0, this, &BoundedInput::Read, nullptr, &BoundedInput::Seek);
  if (io_ == nullptr) {
    av_free(buffer);
    return AVERROR(ENOMEM);
  }
  *context = avformat_alloc_context();
  if (*context == nullptr) return AVERROR(ENOMEM);
  (*context)->pb = io_;
  return avformat_open_input(context, path.c_str(), nullptr, nullptr);
}

int BoundedInput::Read(void* opaque, uint8_t* buffer, int size) {
  auto* self = static_cast<BoundedInput*>(opaque);
  const int64_t left = self->limit_ - self->position_;
  if (left <= 0 || size <= 0) return AVERROR_EOF;
  const size_t wanted = static_cast<size_t>(std::min<int64_t>(size, left));
  const size_t got = std::fread(buffer, 1, wanted, self->file_);
  if (got == 0) return AVERROR_EOF;
  self->position_ += static_cast<int64_t>(got);
  return static_cast<int>(got);
}

int64_t BoundedInput::Seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<BoundedInput*>(opaque);
  whence &= ~AVSEEK_FORCE;
  // Reporting the cap as the size makes a longer file seem to end there.
  if (whence == AVSEEK_SIZE) return self->limit_;
  int64_t target = offset;
  if (whence == SEEK_CUR) target = self->position_ + offset;
  if (whence == SEEK_END) target = self->limit_ + offset;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
  if (target < 0 || target > self->limit_ || fseeko(self->file_, target, SEEK_SET) != 0) return AVERROR(EINVAL);
  self->position_ = target;
  return target;
}

}  // namespace netlet
