#pragma once
// Processing of decoded pictures before they are shown, and the one such
// process: the watermark overlay, which burns an image into the top-left
// corner of every picture (the image is made for 1920 x 1080 and stretched
// to other sizes). With more than five windows rendering in the process it
// withholds every second picture to shed load, except while it is told to
// keep every picture (a recording takes them all). For a renderer that
// draws the mark itself at the size it shows the picture, it also gives
// the image made ready for the picture's size instead of burning it in.
// Used by one video thread.
#include <cstdint>
#include <memory>

#include "videorender/WatermarkImage.h"

struct AVFrame;

namespace VEX_Common_Player {

class IVideoProcess {
 public:
  virtual ~IVideoProcess() = default;
  // Geometry hint; the real geometry comes from the first picture.
  virtual int Init(int width, int height, int pixelFormat) = 0;
  // Frees the filter graph and the output picture.
  virtual int Uninit() = 0;
  // `settings` is a WaterMarkSettings record; null answers 1.
  virtual int SetParam(int kind, const void* settings) = 0;
  virtual int Reserved4() { return -1; }
  virtual int Reserved5() { return -1; }
  // Takes the picture's references (when it is processed) and gives the
  // processed picture, owned by the process and valid until the next call:
  // 0 or above with *out set; negative with *out untouched (nothing to show).
  virtual int Process(AVFrame* in, AVFrame** out) = 0;
  // A watermarked recording is encoded from the processed pictures: a
  // withheld picture would be missing from the file, which would play at
  // half the stream's frame rate.
  virtual void KeepEveryPicture(bool keep) = 0;
  // Whether this picture is withheld to shed load (as Process would);
  // counts it.
  virtual bool WithholdsPicture() = 0;
  // The image for pictures of `picture`'s size, drawn over them by the
  // renderer; null while the image cannot be read (the pictures then show
  // unmarked, and it is tried again once its file has changed).
  virtual std::shared_ptr<const WatermarkImage> ImageFor(const AVFrame& picture) = 0;
};

struct WaterMarkSettings {
  char imagePath[512];  // NUL-terminated
  uint8_t reserved[12];
};
static_assert(sizeof(WaterMarkSettings) == 524);

// False when the slot already holds an overlay; else the slot gets a new one
// (null when memory ran out) and the answer is true.
bool CreateVideoWaterMark(IVideoProcess** slot);
void DestroyVideoWaterMark(IVideoProcess** slot);
bool IsVideoWaterMarkEmpty(IVideoProcess* const* slot);

}  // namespace VEX_Common_Player
