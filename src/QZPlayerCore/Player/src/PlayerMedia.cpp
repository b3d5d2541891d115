// Media headers, video decoding (hardware with the fall-back to software,
// or software) and presentation of the audio-and-video player.
#include <cstring>
#include <new>

#include "CQZMediaPlayer.h"
#include "mediakit/vex_log.h"
#include "mediakit/vex_time.h"
#include "playercore/CMediaRefClock.h"
#include "playercore/CSoundTouchWrapper.h"
#include "playercore/IVideoDecoder.h"
#include "videorender/IVideoRender.h"
#include "videorender/VideoWaterMark.h"
#include "vexor/win32/picture_counts.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace VEX_Common_Player {

namespace {
constexpr int kFfmpegNv12 = AV_PIX_FMT_NV12;

// Both flags are required: a key frame without the reconnect flag, or a reconnect sample that is
// no key frame, leaves the clock alone.
bool ReconnectKeyFrame(uint32_t flags) {
  return (flags & SAMPLE_FLAG_KEY_FRAME) != 0 && (flags & SAMPLE_FLAG_RECONNECT) != 0;
}

// Every type other than H.265 maps to H.264, including the value videoCodecType_ holds before any
// header has come.
int CodecIdOf(int32_t videoCodecType) {
  return videoCodecType == static_cast<int32_t>(QZ_VIDEO_CODEC_H265) ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
}

// Gives the caller an initialised decoder to own, or null when creation or Init fails. A null
// result is stored as it is; SoftwareDecode then answers VMP_RESULT_BAD_ARGUMENT for each sample
// until a decoder is made.
IVideoDecoder* OpenedSoftwareDecoder(int32_t videoCodecType) {
  IVideoDecoder* decoder = nullptr;
  CreateVideoDecoder(&decoder, CodecIdOf(videoCodecType));
  if (decoder != nullptr && !decoder->Init()) {
    delete decoder;
    decoder = nullptr;
  }
  return decoder;
}
}  // namespace

// Applies what a sample carries besides media. The answer 1 means the sample was a header: outside
// a replay, AudioLoop then skips it instead of decoding it. The answer 0 lets the sample go on. A
// header flag without trackInfo counts as an ordinary sample.
int32_t CQZMediaPlayer::readFlagData(const QZMediaSample* sample) {
  if (sample == nullptr) {
    VEX_ERROR("read flag arg error!\n");
    return VMP_RESULT_BAD_ARGUMENT;
  }
  int32_t result = 0;
  if ((sample->flags & SAMPLE_FLAG_MEDIA_HEADER) != 0 && sample->trackInfo != nullptr) {
    if (sample->trackInfo->trackType == QZ_TRACK_AUDIO) {
      ReadAudioHeader(*sample->trackInfo);
    } else if (sample->trackInfo->trackType == QZ_TRACK_VIDEO) {
      ReadVideoHeader(*sample->trackInfo);
    }
    result = 1;
  }
  // After a reconnect the source's timestamps may have moved, so the clock is set to this key
  // frame. The result goes back to 0 even if the sample also carried a header, because its picture
  // must still be decoded.
  if (ReconnectKeyFrame(sample->flags) && clock_ != nullptr) {
    clock_->ForceUpdateByVideo(sample->timestamp);
    VEX_INFO("reconnect and force ref clock = %u\n", sample->timestamp);
    result = 0;
  }
  return result;
}

void CQZMediaPlayer::ReadAudioHeader(const QZMediaTrackInfo& info) {
  // AudioLoop decodes and WriteAudio writes under this same lock, so neither can meet a decoder
  // that is being replaced.
  vex_AutoMutex guard(&audioLock_);
  audio_.AdoptFormat(info.sampleRate, info.channels, info.sampleBits);
  audio_.ReplaceDecoder(info);
}

// Chooses the decoder from what the header offers: a codec context first, then extradata, else the
// codec type alone. The first two switch hardware decoding off; only the last leaves a request for
// it standing.
void CQZMediaPlayer::ReadVideoHeader(const QZMediaTrackInfo& info) {
  int32_t codecType = 0;
  {
    vex_AutoMutex guard(&renderLock_);
    // A context without a usable size leaves the old one in place; SoftwareDecode later takes the
    // real size from the decoded frame.
    if (info.codecContext != nullptr && info.codecContext->width > 0 && info.codecContext->height > 0) {
      width_.store(static_cast<uint32_t>(info.codecContext->width));
      height_.store(static_cast<uint32_t>(info.codecContext->height));
    }
    videoCodecType_ = static_cast<int32_t>(info.codecType);
    codecType = videoCodecType_;
    VEX_INFO("video codec type = %d\n", codecType);
    // The old decoder goes in every case, so when hardware decoding stays on videoDecoder_ is null
    // until a fall-back makes one.
    delete videoDecoder_;
    videoDecoder_ = nullptr;
    if (info.codecContext != nullptr) {
      hardwareDecode_.store(false);
      codecParametersFlag_ = 1;
      CreateVideoDecoderFromContext(&videoDecoder_, info.codecContext);
    } else if (info.extraData != nullptr && info.extraSize > 0) {
      hardwareDecode_.store(false);
      CreateVideoDecoder(&videoDecoder_, AV_CODEC_ID_H264);
      if (videoDecoder_ != nullptr) videoDecoder_->InitWithExtradata(info.extraData, static_cast<int32_t>(info.extraSize));
      codecParametersFlag_ = 1;
    } else {
      codecParametersFlag_ = 0;
      if (hardwareDecode_.load()) {
        // The hardware renderer is made again at the next key frame.
        DestroyVideoRender(&videoRender_);
      } else {
        videoDecoder_ = OpenedSoftwareDecoder(videoCodecType_);
      }
    }
    if (videoDecoder_ != nullptr) videoDecoder_->readyFlag = codecParametersFlag_;
  }
  // Sent from the local copy once the render lock is released, since callbacks must not run under
  // a lock.
  NotifyNumber(VMP_STATUS_VIDEO_HEADER, codecType);
}

// Feeds one encoded sample to the hardware renderer, which is decoder and renderer in one;
// PresentHardware shows the picture later. Answers 0 or 1 come from the renderer, and 1 also
// stands for a sample that could not be used. Anything else becomes VMP_RESULT_FAIL and ends in
// the software fall-back.
int32_t CQZMediaPlayer::HardwareDecode(const QZMediaSample& sample) {
  vex_AutoMutex guard(&renderLock_);
  if (sample.data == nullptr || sample.size == 0) {
    VEX_ERROR("hardware_decode_frame arg error!\n");
    return 1;
  }
  bool created = false;
  if (videoRender_ == nullptr) {
    // Decoding can only start at a key frame, so earlier samples are dropped with 1, which does
    // not trigger the fall-back.
    if ((sample.flags & SAMPLE_FLAG_KEY_FRAME) == 0) {
      VEX_ERROR("video deocde arg error!\n");
      return 1;
    }
    if (CreateDXVARender(&videoRender_) && videoRender_ != nullptr) {
      videoRender_->SetWindow(window_.load(), videoCodecType_);
      videoRender_->SetDisplayDevice(displayDevice_);
      created = true;
    }
  }
  int32_t result = VMP_RESULT_FAIL;
  if (videoRender_ != nullptr) {
    // The picture structure is borrowed for encoded data: plane 0 points at the sample's bytes and
    // lineSizes[0] holds their count, not a row length. The renderer may write the width and
    // height it found into lineSizes[1] and lineSizes[2], read below after a new renderer's first
    // sample.
    VideoPicture encoded;
    encoded.planes[0] = sample.data;
    encoded.lineSizes[0] = static_cast<int32_t>(sample.size);
    encoded.timestamp = sample.timestamp;
    const int answer = videoRender_->RenderImmediately(&encoded);
    result = (answer == 0 || answer == 1) ? answer : VMP_RESULT_FAIL;
    if (created && result != VMP_RESULT_FAIL && encoded.lineSizes[1] > 0 && encoded.lineSizes[2] > 0) {
      width_.store(static_cast<uint32_t>(encoded.lineSizes[1]));
      height_.store(static_cast<uint32_t>(encoded.lineSizes[2]));
    }
  }
  // Also reached when no renderer could be created. FallBackToSoftware takes the render lock again
  // on this thread, so the lock has to be re-entrant; the same holds for CreateVideoRender inside
  // SoftwareDecode.
  if (result == VMP_RESULT_FAIL) FallBackToSoftware();
  return result;
}

// Once per request: the flag stays off until hardware decoding is asked
// for again and a codec-type-only header comes.
void CQZMediaPlayer::FallBackToSoftware() {
  vex_AutoMutex guard(&renderLock_);
  VEX_WARNING("hardware decoding failed, decoding in software\n");
  hardwareDecode_.store(false);
  // The hardware renderer cannot show software pictures, so it goes too; SoftwareDecode makes one
  // of the configured type with its first picture. The new decoder starts without any reference
  // pictures.
  DestroyVideoRender(&videoRender_);
  delete videoDecoder_;
  videoDecoder_ = OpenedSoftwareDecoder(videoCodecType_);
}

// Decodes one sample and describes the result in `picture` without copying it: the planes point
// into the decoder's or the overlay's frame. The renderer is made here, at the first picture,
// because only then are size and format certain.
int32_t CQZMediaPlayer::SoftwareDecode(const QZMediaSample& sample, VideoPicture* picture) {
  vex_AutoMutex guard(&renderLock_);
  if (videoDecoder_ == nullptr || sample.data == nullptr) {
    VEX_ERROR("video deocde arg error!\n");
    return VMP_RESULT_BAD_ARGUMENT;
  }
  AVFrame* frame = nullptr;
  if (!videoDecoder_->PushEncodedFrame(sample.data, static_cast<int32_t>(sample.size))) return VMP_RESULT_FAIL;
  // A decoder may take a sample and have no picture ready yet, so VMP_RESULT_FAIL here does not
  // have to mean broken data.
  if (!videoDecoder_->GetDecodedFrame(&frame) || frame == nullptr) return VMP_RESULT_FAIL;
  VexCountDecodedPicture(window_.load(), frame->width, frame->height);
  // Dropped for each picture, so that a mark from an earlier one does not stay when the watermark
  // is removed or gets burnt in.
  pictureMark_.reset();
  if (watermark_ != nullptr && !MarkPicture(sample, &frame)) return VMP_RESULT_FAIL;
  const int32_t format = frame->format == kFfmpegNv12 ? kVideoFormatNv12 : kVideoFormatYuv420p;
  const auto width = static_cast<uint32_t>(frame->width);
  const auto height = static_cast<uint32_t>(frame->height);
  // Compared with the size the renderer was made for: a header may already
  // have announced the new size, and a renderer fed a larger picture than
  // its own would write past its planes.
  const bool resized = videoRender_ != nullptr && (width != renderWidth_ || height != renderHeight_);
  if (videoRender_ == nullptr || resized) {
    // CreateVideoRender reads these three members, so they are set before the call.
    width_.store(width);
    height_.store(height);
    screenshotFormat_ = format;
    const int32_t made = CreateVideoRender();
    if (made != VMP_RESULT_OK) {
      // Without this a half-prepared renderer would stay and be used for the next picture; with
      // none left, the next picture tries again.
      DestroyVideoRender(&videoRender_);
      VEX_ERROR("create video render error =%d!\n", made);
      return made;
    }
    renderWidth_ = width;
    renderHeight_ = height;
    SizeScreenshotCopy(height, frame->linesize);
  }
  for (int i = 0; i < 3; ++i) {
    picture->planes[i] = frame->data[i];
    picture->lineSizes[i] = frame->linesize[i];
  }
  picture->formatCode = format;
  picture->timestamp = sample.timestamp;
  picture->reserved1[0] = 0;
  picture->frame = frame;
  // A bare pointer: pictureMark_ owns the image and has to keep it until the picture has been
  // presented.
  picture->watermark = pictureMark_.get();
  return VMP_RESULT_OK;
}

// A recording is encoded from the pictures, and the GDI renderer converts
// the whole picture: both get the mark burnt in at the picture's size. The
// Direct3D renderer lays it over the picture at the size it shows it, which
// spares a copy and a blend of every whole picture. False when the picture
// is withheld or the overlay gave none.
bool CQZMediaPlayer::MarkPicture(const QZMediaSample& sample, AVFrame** frame) {
  (*frame)->pts = sample.timestamp;
  // Read once, so that the overlay's setting and the choice below agree even if a recording starts
  // or stops in between.
  const bool recording = recording_->recording();
  watermark_->KeepEveryPicture(recording);
  if (!recording && renderType_.load() != kRenderTypeGdi) {
    if (watermark_->WithholdsPicture()) return false;
    pictureMark_ = watermark_->ImageFor(**frame);
    return true;
  }
  AVFrame* marked = nullptr;
  if (watermark_->Process(*frame, &marked) < 0 || marked == nullptr) return false;
  *frame = marked;
  // The caller's frame is now the overlay's, so SoftwareDecode takes size, format and planes from
  // the marked picture.
  return true;
}

int32_t CQZMediaPlayer::CreateVideoRender() {
  vex_AutoMutex guard(&renderLock_);
  DestroyVideoRender(&videoRender_);
  const HWND window = window_.load();
  if (window == nullptr) return VMP_RESULT_BAD_ARGUMENT;
  if (!CreateVideoRenderOfType(renderType_.load(), &videoRender_) || videoRender_ == nullptr) return VMP_RESULT_FAIL;
  // renderOption_ is a pointer whose value itself is the number passed on; it is not dereferenced.
  videoRender_->SetWindow(window, static_cast<int>(reinterpret_cast<intptr_t>(renderOption_)));
  videoRender_->SetDisplayDevice(displayDevice_);
  videoRender_->SetVideoFormat(static_cast<int>(width_.load()), static_cast<int>(height_.load()), screenshotFormat_);
  if (clock_ != nullptr) videoRender_->SetRefClock(clock_);
  if (config_ != nullptr && config_->callback != nullptr && config_->callbackUser != nullptr) {
    videoRender_->SetCallback(config_->callback, config_->callbackUser);
    VEX_INFO("--------SetNvrPlayDuration-------------=%d\n", playDuration_.load());
    videoRender_->SetNvrPlayDuration(playDuration_.load());
  }
  return VMP_RESULT_OK;
}

// One block, rows = height rounded down to a multiple of 4, plus 4. Not
// zeroed: only a screenshot writes it, and it reads what it wrote.
void CQZMediaPlayer::SizeScreenshotCopy(uint32_t height, const int32_t lineSizes[3]) {
  delete[] screenshotBlock_;
  // For a height of 1080 and line sizes 1920, 960 and 960, rows is 1084: 2,081,280 bytes for the
  // first plane and 520,320 for each of the others. With NV12 line sizes 1920, 1920 and 0 the
  // second plane takes 1,040,640 bytes and the third none.
  const size_t rows = (height & ~3u) + 4;
  const size_t y = static_cast<size_t>(lineSizes[0] > 0 ? lineSizes[0] : 0) * rows;
  const size_t u = static_cast<size_t>(lineSizes[1] > 0 ? lineSizes[1] : 0) * rows / 2;
  const size_t v = static_cast<size_t>(lineSizes[2] > 0 ? lineSizes[2] : 0) * rows / 2;
  screenshotBlock_ = new (std::nothrow) uint8_t[y + u + v];
  screenshotPlanes_[0] = screenshotBlock_;
  screenshotPlanes_[1] = screenshotBlock_ ? screenshotBlock_ + y : nullptr;
  screenshotPlanes_[2] = screenshotBlock_ ? screenshotBlock_ + y + u : nullptr;
  for (int i = 0; i < 3; ++i) screenshotLineSizes_[i] = lineSizes[i];
}

bool CQZMediaPlayer::CopyToPrivatePicture(const VideoPicture& picture, VideoPicture* copy) {
  const uint32_t height = height_.load();
  const size_t rows = (height & ~3u) + 4;
  if (privateBlock_ == nullptr || picture.lineSizes[0] > privateLargestLine_) {
    delete[] privateBlock_;
    privateLargestLine_ = picture.lineSizes[0];
    privateBlockBytes_ = static_cast<size_t>(privateLargestLine_) * rows * 2;
    // Not zeroed: each picture's planes are copied in before the boxes.
    privateBlock_ = new (std::nothrow) uint8_t[privateBlockBytes_];
    if (privateBlock_ == nullptr) return false;
  }
  uint8_t* at = privateBlock_;
  *copy = picture;
  // The boxes are drawn into the copy: it is no frame's to be shared.
  copy->frame = nullptr;
  // The planes are packed one after another with their line sizes unchanged. At height 1080 and
  // line sizes 1920, 960 and 960 the second plane starts at byte 2,073,600 and the third at
  // 2,592,000.
  for (int i = 0; i < 3; ++i) {
    const size_t bytes = static_cast<size_t>(picture.lineSizes[i]) * (i == 0 ? height : height / 2);
    copy->planes[i] = at;
    if (picture.lineSizes[i] != 0 && picture.planes[i] != nullptr) std::memcpy(at, picture.planes[i], bytes);
    at += bytes;
  }
  // The boxes are drawn over the mark, as on a picture that carries it.
  if (picture.watermark != nullptr) {
    // Burnt in after the copy, which would overwrite it, and then cleared so that the renderer
    // does not lay the mark over the picture a second time.
    BurnWatermark(*picture.watermark, copy->planes, copy->lineSizes);
    copy->watermark = nullptr;
  }
  return true;
}

void CQZMediaPlayer::NotePresented(uint32_t timestamp) {
  // The timestamp is stored before the flag, so whoever sees presentedAny_ set finds a real
  // timestamp.
  presentedTimestamp_.store(timestamp);
  presentedAny_.store(true);
  VexCountPresentedPicture(window_.load());
}

int32_t CQZMediaPlayer::PresentSoftware(VideoPicture* picture, bool decodeOnly) {
  int32_t answer = 0;
  uint32_t timestamp = 0;
  {
    vex_AutoMutex guard(&renderLock_);
    // A picture that is not to be shown answers 0 and leaves the clock untouched. The seek check
    // is made under the lock, right before drawing, so that a picture of the old time does not
    // pull the clock back.
    if (videoRender_ == nullptr || !outputOn_.load() || decodeOnly || SeekCameSincePull()) return 0;
    NotePresented(picture->timestamp);
    answer = videoRender_->RenderImmediately(picture);
    // While the renderer answers 1 the same picture is offered again, about every millisecond,
    // until it is taken, the player stops or the output is switched off. The render lock stays
    // held throughout.
    while (answer == 1 && videoRunning_.load() && outputOn_.load()) {
      videoWake_.WaitMs(1);
      answer = videoRender_->RenderImmediately(picture);
    }
    pendingRefresh_ = false;
    timestamp = picture->timestamp;
    // Logged before a seek can return, as the picture was drawn.
    VEX_INFO("UpdateByVideoRender = %u\n", timestamp);
  }
  clock_->UpdateByVideoRender(timestamp);
  return answer;
}

// Shows what HardwareDecode has already given the renderer; Flush does the presenting. Unlike
// PresentSoftware, it answers VMP_RESULT_FAIL when nothing may be shown, but 0 for a picture made
// stale by a seek.
int32_t CQZMediaPlayer::PresentHardware(uint32_t timestamp, bool decodeOnly) {
  int answer = 0;
  {
    vex_AutoMutex guard(&renderLock_);
    if (videoRender_ == nullptr || !outputOn_.load() || decodeOnly) {
      VEX_ERROR("hardware_render_frame arg error!\n");
      return VMP_RESULT_FAIL;
    }
    if (SeekCameSincePull()) return 0;
    NotePresented(timestamp);
    answer = videoRender_->Flush();
    pendingRefresh_ = false;
    VEX_INFO("UpdateByVideoRender = %u\n", timestamp);
  }
  clock_->UpdateByVideoRender(timestamp);
  if (answer != 0 && answer != 1) FallBackToSoftware();
  return answer;
}

void CQZMediaPlayer::DestroyVideoObjects() {
  vex_AutoMutex guard(&renderLock_);
  delete videoDecoder_;
  videoDecoder_ = nullptr;
  DestroyVideoRender(&videoRender_);
  delete[] screenshotBlock_;
  screenshotBlock_ = nullptr;
  // The planes point into the block just freed, so they must not outlive it.
  for (auto*& plane : screenshotPlanes_) plane = nullptr;
  delete[] privateBlock_;
  privateBlock_ = nullptr;
  privateBlockBytes_ = 0;
  privateLargestLine_ = 0;
}

// AudioLoop calls this as its last step, when it no longer decodes or writes. The speed changer is
// made again on demand at speed factor 2.
void CQZMediaPlayer::DestroyAudioObjects() {
  vex_AutoMutex guard(&audioLock_);
  audio_.Destroy();
  delete speedChanger_;
  speedChanger_ = nullptr;
}

}  // namespace VEX_Common_Player
