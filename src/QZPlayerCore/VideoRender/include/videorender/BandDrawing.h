#pragma once
// Drawing a picture into its window while it is decoded: the decoder hands
// over each band of rows it has finished (playercore's IPictureBandSink),
// and a renderer that can converts, scales and marks the view rows that
// sample them while they are still in the processor's cache, instead of
// reading the whole decoded picture back from memory once it is done. The
// picture is still handed to RenderImmediately as before: one whose rows
// were all drawn so, into the window as it still is, is only presented;
// any other (bands missing, another picture, a resize, a zoom, another
// mark) is drawn whole there, so what the window shows is the same.
#include "playercore/IVideoDecoder.h"

namespace VEX_Common_Player {

class IVideoRender;
struct WatermarkImage;

class IBandDrawing : public IPictureBandSink {
 public:
  // The next picture decoded is drawn in bands, with `watermark` (null for
  // none) laid over it: the mark its VideoPicture will name.
  virtual void ExpectPicture(const WatermarkImage* watermark) = 0;

 protected:
  ~IBandDrawing() = default;
};

// The band drawing of a renderer that has it (the Direct3D one); else null.
IBandDrawing* BandDrawingOf(IVideoRender* render);

}  // namespace VEX_Common_Player
