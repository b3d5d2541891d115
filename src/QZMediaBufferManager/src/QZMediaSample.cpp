/*
 * Allocates and frees sample and track-info records together with the buffers they point to.
 * Records start zeroed, so a field not yet set reads as 0 or null.
 */
#include "QZMediaSample.h"

#include <cstdlib>

QZMediaSample* createMediaSample(uint32_t payloadSize) {
  auto* sample = static_cast<QZMediaSample*>(std::calloc(1, sizeof(QZMediaSample)));
  if (!sample || payloadSize == 0) return sample;
  // The padding is allocated and zeroed but left out of size.
  sample->data = static_cast<uint8_t*>(std::calloc(1, size_t{payloadSize} + QZ_SAMPLE_PAYLOAD_PADDING));
  if (!sample->data) {
    std::free(sample);
    return nullptr;
  }
  sample->size = payloadSize;
  return sample;
}

QZMediaTrackInfo* createMediaTrackInfo(uint32_t extraSize) {
  auto* info = static_cast<QZMediaTrackInfo*>(std::calloc(1, sizeof(QZMediaTrackInfo)));
  if (!info || extraSize == 0) return info;
  info->extraData = static_cast<uint8_t*>(std::calloc(1, extraSize));
  if (!info->extraData) {
    std::free(info);
    return nullptr;
  }
  info->extraSize = extraSize;
  return info;
}

// Frees the track info along with its sample, so the info must not be shared or freed separately.
// A sample without payload or info is fine, as free accepts null.
void releaseMediaSample(QZMediaSample* sample) {
  if (!sample) return;
  if (sample->trackInfo) {
    std::free(sample->trackInfo->extraData);
    std::free(sample->trackInfo);
  }
  std::free(sample->data);
  std::free(sample);
}
