#pragma once
// Parameter blocks of a request message: heap copies owned by the message.
// Each block remembers how to release itself, so a block that holds text
// objects destroys them and a flat block is simply freed; whoever removes a
// message for good calls FreeParamBlock once per block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace paramblock {

struct Header {
  void (*destroy)(void* payload);
  size_t sizeBytes;
};
// Keeps the payload aligned for any record.
inline constexpr size_t kHeaderBytes = (sizeof(Header) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                                       alignof(std::max_align_t);

void* AllocateRaw(size_t sizeBytes, void (*destroy)(void*));
Header* HeaderOf(void* payload);

}  // namespace paramblock

// A zeroed block of `sizeBytes` bytes.
void* NewZeroBlock(size_t sizeBytes);
// A copy of `sizeBytes` bytes at `source` (zeroed when source is null).
void* NewCopyBlock(const void* source, size_t sizeBytes);
void* NewIntBlock(int32_t value);
void* NewByteBlock(uint8_t value);
// A copy of a NUL-terminated text with its NUL; null for a null text.
void* NewTextBlock(const char* text);

// A block holding a copy of a record with standard-library members.
template <typename T>
T* NewObjectBlock(T value) {
  void* raw = paramblock::AllocateRaw(sizeof(T), [](void* p) { static_cast<T*>(p)->~T(); });
  return new (raw) T(std::move(value));
}

// Size the block was made with; 0 for null.
size_t ParamBlockSize(const void* block);
// Releases a block made by one of the functions above; null is ignored.
void FreeParamBlock(void* block);

// Copies the record a block holds into *out; false, leaving *out as it is,
// when the block is absent or smaller than the record, so a request posted
// without its whole record is refused instead of read past its end.
template <typename Record>
bool ReadParamRecord(const void* block, Record* out) {
  if (block == nullptr || ParamBlockSize(block) < sizeof(Record)) return false;
  std::memcpy(static_cast<void*>(out), block, sizeof(Record));
  return true;
}
