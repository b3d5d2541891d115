/*
 * Turns compressed audio samples into 16-bit PCM and passes it to an audio renderer.
 * ReplaceDecoder must have set up a decoder before Decode can succeed; the first successful decode
 * then creates the renderer and the converter, using the format of the real frame. PcmChunker cuts
 * the decoded PCM into pieces with running timestamps, relying on the pipeline's chunk size and
 * its byte-to-time conversion. The sample rate and channel count are shared by these conversions
 * and follow the decoded frames.
 */
#include "AudioPipeline.h"

#include "QZMediaPlayer.h"
#include "QZMediaSample.h"
#include "audiorender/IAudioRender.h"
#include "mediakit/vex_event.h"
#include "mediakit/vex_log.h"
#include "playercore/CCQZAudioConvert.h"
#include "playercore/IAudioDecoder.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace VEX_Common_Player {

namespace {
// Decode converts to AV_SAMPLE_FMT_S16, so size and time calculations use this width and not the
// track's bits_.
constexpr uint16_t kOutputBits = 16;
constexpr uint32_t kContinuityAllowanceMs = 10;
constexpr uint32_t kContinuityWindowMs = 1000;

// A null decoder with an OK result is possible: the track has no audio codec, or Init failed. Only
// an unknown codec type gives VMP_RESULT_BAD_ARGUMENT.
IAudioDecoder* DecoderFor(const QZMediaTrackInfo& info, int32_t* result) {
  IAudioDecoder* decoder = nullptr;
  *result = VMP_RESULT_OK;
  switch (info.codecType) {
    case QZ_AUDIO_CODEC_AAC:
      CreateAACDecoder(&decoder);
      break;
    case QZ_AUDIO_CODEC_MP3:
      CreateMP3Decoder(&decoder);
      break;
    case QZ_AUDIO_CODEC_G711A:
    case QZ_AUDIO_CODEC_G711U:
      CreateG711Decoder(&decoder, info.codecType == QZ_AUDIO_CODEC_G711A ? kG711ALaw : kG711MuLaw,
                        static_cast<int>(info.sampleRate), info.channels);
      break;
    case QZ_AUDIO_CODEC_NONE:
      break;
    default:
      *result = VMP_RESULT_BAD_ARGUMENT;
      break;
  }
  if (decoder != nullptr && !decoder->Init()) {
    delete decoder;
    decoder = nullptr;
  }
  return decoder;
}
}  // namespace

// Takes the format only while all three values are still zero, so it never overwrites one already
// set.
void AudioPipeline::AdoptFormat(uint32_t sampleRate, uint16_t channels, uint16_t bits) {
  if (sampleRate_ != 0 || channels_ != 0 || bits_ != 0) return;
  SetFormat(sampleRate, channels, bits);
}

void AudioPipeline::SetFormat(uint32_t sampleRate, uint16_t channels, uint16_t bits) {
  sampleRate_ = sampleRate;
  channels_ = channels;
  bits_ = bits;
}

void AudioPipeline::DestroyDecoder() {
  delete decoder_;
  decoder_ = nullptr;
}

// Tries the richest description first: an FFmpeg codec context, then an AAC header in extraData,
// then the codec type alone. The flag records whether codec parameters came with the track. A
// decoder that is not open afterwards is deleted, leaving decoder_ null, which Decode reports as a
// failure.
int32_t AudioPipeline::ReplaceDecoder(const QZMediaTrackInfo& info) {
  DestroyDecoder();
  int32_t result = VMP_RESULT_OK;
  if (info.codecContext != nullptr) {
    CreateAudioDecoderFromContext(&decoder_, info.codecContext);
    codecParametersFlag_ = 1;
  } else if (info.extraData != nullptr && info.extraSize > 0) {
    CreateAACDecoder(&decoder_);
    if (decoder_ != nullptr && !decoder_->InitWithHeader(&info)) DestroyDecoder();
    codecParametersFlag_ = 1;
  } else {
    decoder_ = DecoderFor(info, &result);
    codecParametersFlag_ = 0;
  }
  if (decoder_ != nullptr && !decoder_->IsOpen()) DestroyDecoder();
  if (decoder_ != nullptr) decoder_->readyFlag = codecParametersFlag_;
  codecType_ = static_cast<int32_t>(info.codecType);
  VEX_INFO("audio codec type = %d ,Sample rate = %d ,channel = %d ,Sample bits =%d create Decoder iret =%d\n",
           codecType_, static_cast<int>(info.sampleRate), info.channels, info.sampleBits, 0);
  return result;
}

int32_t AudioPipeline::ReplaceDecoderFromContext(const QZMediaTrackInfo& info) {
  if (info.codecContext == nullptr) return VMP_RESULT_BAD_ARGUMENT;
  return ReplaceDecoder(info);
}

int32_t AudioPipeline::CreateRender(HWND window, int32_t volume, uint32_t sampleRate, uint16_t channels) {
  DestroyAudioRender(&render_);
  // This is 80 ms of sound, in bytes: 48000 Hz stereo gives 2 * 48000 * 16 / 100 = 15360, out of
  // 192000 bytes a second. It is set before the window check, so it is valid even when no renderer
  // is made.
  chunkSize_ = static_cast<uint32_t>(channels) * sampleRate * kOutputBits / 100;
  if (window == nullptr) return VMP_RESULT_BAD_ARGUMENT;
  if (!CreateAudioRender(&render_) || render_ == nullptr) return VMP_RESULT_FAIL;
  render_->SetRoomSignal(room_);
  render_->SetWindow(window);
  const AudioRenderFormat format{sampleRate, channels, kOutputBits};
  if (render_->SetFormat(&format) != 0) return VMP_RESULT_FAIL;
  render_->SetVolume(static_cast<uint8_t>(volume < 1 ? kDefaultVolume : volume));
  latency_ = kOutputLatencyMs;
  render_->Play();
  return VMP_RESULT_OK;
}

int32_t AudioPipeline::Decode(const QZMediaSample& sample, HWND window, int32_t volume, DecodedPcm* out) {
  VEX_INFO("audio decode start!\n");
  if (decoder_ == nullptr || sample.data == nullptr) {
    VEX_INFO("audio decode arg error!\n");
    return VMP_RESULT_FAIL;
  }
  AVFrame* frame = nullptr;
  // At most one frame is fetched per sample; a decoder that has no frame ready yet also ends in
  // VMP_RESULT_FAIL.
  if (!decoder_->PushEncodedFrame(sample.data, static_cast<int32_t>(sample.size)) ||
      !decoder_->GetDecodedFrame(&frame) || frame == nullptr) {
    return VMP_RESULT_FAIL;
  }
  const auto rate = static_cast<uint32_t>(frame->sample_rate);
  const auto channels = static_cast<uint16_t>(frame->ch_layout.nb_channels);
  // The decoded frame outranks the track information, because MsToBytes and BytesToMs must match
  // the PCM actually produced.
  if (rate != sampleRate_) {
    VEX_INFO("audio sample rate changed, from %d to %d!\n", static_cast<int>(sampleRate_), static_cast<int>(rate));
    sampleRate_ = rate;
  }
  if (channels != channels_) {
    VEX_INFO("audio channel changed, from %d to %d!\n", channels_, channels);
    channels_ = channels;
  }
  if (render_ == nullptr) {
    const int32_t made = CreateRender(window, volume, rate, channels);
    if (made != VMP_RESULT_OK) {
      // CreateRender can fail after the renderer exists, for example in SetFormat. Without this,
      // the next Decode would find a renderer and skip creating a working one.
      DestroyAudioRender(&render_);
      VEX_ERROR("create  Audio render error!\n");
      return made;
    }
  }
  if (converter_ == nullptr) {
    converter_ = new CCQZAudioConvert();
    converter_->InitFormat(frame, AV_SAMPLE_FMT_S16);
  }
  void* pcm = nullptr;
  int size = 0;
  const int result = converter_->Convert(frame, &pcm, &size);
  if (result == 0 && pcm != nullptr && size > 0) {
    // No copy is made: `out` receives the pointer that Convert returned.
    out->data = static_cast<uint8_t*>(pcm);
    out->size = static_cast<uint32_t>(size);
    out->timestamp = sample.timestamp;
  }
  VEX_INFO("Audio decode end! iRet value=%d\n", result);
  return result == 0 && out->size > 0 ? VMP_RESULT_OK : VMP_RESULT_FAIL;
}

void AudioPipeline::SetVolume(int32_t volume) {
  if (render_) render_->SetVolume(static_cast<uint8_t>(volume < 0 ? 0 : volume));
}

void AudioPipeline::SetWindow(HWND window) {
  if (render_) render_->SetWindow(window);
}

int32_t AudioPipeline::Write(const uint8_t* pcm, uint32_t size) {
  return render_ != nullptr ? render_->Write(pcm, size) : kAudioRenderClosed;
}

void AudioPipeline::SetRoomSignal(vex_CEvent* room) {
  // Remembered as well as passed on, so a renderer created later by CreateRender gets the same
  // signal.
  room_ = room;
  if (render_) render_->SetRoomSignal(room);
}

uint32_t AudioPipeline::RoomWaitMs(uint32_t idleMs) { return vex_CEvent::SetEndsTimedWaits() ? kRoomWaitMs : idleMs; }

// Rounds down to whole sample frames so that channels stay aligned: 5 ms at 44100 Hz stereo is 882
// bytes, which becomes 880 with 4-byte frames.
uint32_t AudioPipeline::MsToBytes(uint32_t ms) const {
  const uint64_t bytes = static_cast<uint64_t>(ms) * channels_ * kOutputBits * sampleRate_ / 8000;
  const uint32_t frame = static_cast<uint32_t>(channels_) * kOutputBits / 8;
  auto rounded = static_cast<uint32_t>(bytes);
  if (frame > 0 && frame < rounded) rounded -= rounded % frame;
  return rounded;
}

uint32_t AudioPipeline::BytesToMs(uint32_t bytes) const {
  const uint64_t perSecond = static_cast<uint64_t>(channels_) * sampleRate_ * kOutputBits;
  // Zero while the rate or channel count is unknown, which avoids a division by zero.
  return perSecond == 0 ? 0 : static_cast<uint32_t>(static_cast<uint64_t>(bytes) * 8000 / perSecond);
}

void AudioPipeline::Destroy() {
  DestroyAudioRender(&render_);
  DestroyDecoder();
  delete converter_;
  converter_ = nullptr;
}

void PcmChunker::Write(const DecodedPcm& pcm, const AudioPipeline& audio, const KeepGoing& keepGoing,
                       const WriteChunk& write) {
  uint32_t ts = pcm.timestamp;
  if (lastTimestamp_ != 0xFFFFFFFFu) {
    const uint32_t allowance = lastDuration_ < kContinuityAllowanceMs ? lastDuration_ : kContinuityAllowanceMs;
    // A timestamp that barely moved or stepped back by less than a second is replaced by the end
    // of the previous block. After a 64 ms block at 1000, a stamp of 1005 or 500 becomes 1064,
    // while 1064 is kept as it is. A stamp of 0 is also kept, since going back a full second
    // counts as a new position.
    if (ts < lastTimestamp_ + allowance && lastTimestamp_ < ts + kContinuityWindowMs) ts = lastTimestamp_ + lastDuration_;
  }
  // Kept apart because `ts` advances with each chunk, while the next call needs the start of this
  // block.
  const uint32_t started = ts;
  const uint8_t* data = pcm.data;
  uint32_t left = pcm.size;
  const uint32_t chunk = audio.chunkSize();
  // Strictly greater, so a block of exactly one chunk goes out through the final write and no
  // empty write follows it. That final write also takes the whole remainder when keepGoing stops
  // the loop or the chunk size is zero.
  while (chunk > 0 && left > chunk && keepGoing()) {
    write(data, chunk, ts);
    data += chunk;
    left -= chunk;
    ts += audio.BytesToMs(chunk);
  }
  write(data, left, ts);
  lastTimestamp_ = started;
  lastDuration_ = audio.BytesToMs(pcm.size);
}

}  // namespace VEX_Common_Player
