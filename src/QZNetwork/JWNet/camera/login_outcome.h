#pragma once
// What a stream session makes of a login answer: the host code and text of
// a refusal, the media description of an accepted login, and the two media
// header samples that tell the player the codecs before any frame arrives.
#include <cstdint>
#include <string>

#include "IQZMediaBufferManager.h"
#include "codec/login_messages.h"

namespace qznet {

struct PlayState {
  int32_t code = 0;
  std::string text;
};

struct MediaDescription {
  uint8_t videoCodec = 0;  // 4 bits
  uint8_t audioCodec = 0;  // 4 bits
  uint8_t secondByte = 0;
  uint8_t thirdByte = 0;
  uint16_t audioChannels = 0;
  uint32_t audioSampleRate = 0;
  uint16_t audioBitsPerSample = 0;
};

// The host report of a stream-server login refusal with `result`.
PlayState LoginRefusal(int32_t result);

MediaDescription DescribeMedia(const ClientLoginResponse& answer);
MediaDescription DescribeMedia(const D2CClientLoginResponse& answer);

// Adds the video and then the audio header sample; false when a sample
// could not be made or the manager refused one.
bool PushMediaHeaders(const MediaDescription& media, IQZMediaBufferManager* manager);

}  // namespace qznet
