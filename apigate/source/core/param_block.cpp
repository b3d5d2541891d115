/*
 * Allocates each parameter block with a header hidden in front and hands out the address just
 * behind it. The builders go through AllocateRaw; size and release step back by the same
 * kHeaderBytes to find the header. Both therefore need the exact pointer a builder returned.
 */
#include "core/param_block.h"

#include <cstdlib>
#include <cstring>

namespace paramblock {

void* AllocateRaw(size_t sizeBytes, void (*destroy)(void*)) {
  // The calloc supplies the zeroes of NewZeroBlock. An empty block still gets one payload byte,
  // though its recorded size stays 0.
  auto* raw = static_cast<unsigned char*>(std::calloc(1, kHeaderBytes + (sizeBytes == 0 ? 1 : sizeBytes)));
  if (raw == nullptr) throw std::bad_alloc();
  auto* header = reinterpret_cast<Header*>(raw);
  header->destroy = destroy;
  header->sizeBytes = sizeBytes;
  return raw + kHeaderBytes;
}

Header* HeaderOf(void* payload) {
  return reinterpret_cast<Header*>(static_cast<unsigned char*>(payload) - kHeaderBytes);
}

}  // namespace paramblock

void* NewZeroBlock(size_t sizeBytes) { return paramblock::AllocateRaw(sizeBytes, nullptr); }

void* NewCopyBlock(const void* source, size_t sizeBytes) {
  void* block = NewZeroBlock(sizeBytes);
  if (source != nullptr && sizeBytes > 0) std::memcpy(block, source, sizeBytes);
  return block;
}

void* NewIntBlock(int32_t value) { return NewCopyBlock(&value, sizeof(value)); }

void* NewByteBlock(uint8_t value) { return NewCopyBlock(&value, sizeof(value)); }

void* NewTextBlock(const char* text) {
  if (text == nullptr) return nullptr;
  return NewCopyBlock(text, std::strlen(text) + 1);
}

size_t ParamBlockSize(const void* block) {
  if (block == nullptr) return 0;
  return paramblock::HeaderOf(const_cast<void*>(block))->sizeBytes;
}

void FreeParamBlock(void* block) {
  if (block == nullptr) return;
  paramblock::Header* header = paramblock::HeaderOf(block);
  // The record is destroyed before its memory goes; flat blocks carry null here.
  if (header->destroy != nullptr) header->destroy(block);
  std::free(header);
}
