#pragma once
// The renderer interface of the player library. A player makes one renderer
// (CreateVideoRenderOfType or a class's factory), gives it a window, the
// picture geometry and then one picture per frame on its video thread; the
// user's rotation, zoom and aspect requests come from the caller's thread of
// the player's parameter calls. A window has at most one live renderer: the
// window registry detaches the older one when another claims the window.
//
// The renderers draw into the pixel buffer of the window layer's window.
// Results are 0 for success unless an operation says otherwise. The reserved
// operations keep the slot order of the interface; they do nothing.
#include <cstdint>

#include "vexor/win32/win_types.h"

class CMediaRefClock;
struct AVFrame;

namespace VEX_Common_Player {

struct WatermarkImage;

// Picture format codes of VideoPicture::formatCode.
constexpr int32_t kVideoFormatYuv420p = 3;  // three planes, chroma at half width and height
constexpr int32_t kVideoFormatNv12 = 36;    // a Y plane, then one plane of interleaved U and V

// Render kinds of the player's render-type parameter.
constexpr uint32_t kRenderTypeGdi = 0x201;
constexpr uint32_t kRenderTypeD3D = 0x205;

// One picture handed to RenderImmediately and filled by GetCurrentVideoData.
// For the hardware-decoding renderer planes[0]/lineSizes[0] are an encoded
// sample (an access unit with start codes) and its size in bytes, and
// lineSizes[1]/[2] receive the coded width and height once known.
struct VideoPicture {
  uint8_t* planes[3] = {nullptr, nullptr, nullptr};
  int32_t lineSizes[3] = {0, 0, 0};
  int32_t formatCode = kVideoFormatYuv420p;
  int32_t reserved0 = 0;
  uint32_t timestamp = 0;  // presentation time, ms
  uint32_t reserved1[2] = {0, 0};
  // GetCurrentVideoData of the hardware-decoding renderer: the JPEG to write.
  const char* snapshotPath = nullptr;
  // The decoded frame whose buffers hold the planes, when they are its own
  // and nobody writes them again: a renderer keeps a reference to it rather
  // than a copy of the planes. Null for planes of any other memory.
  const AVFrame* frame = nullptr;
  // A watermark the renderer lays over the picture at the size it shows it
  // (the planes do not carry it), made for the picture's size and owned
  // by whoever made it (the renderer keeps a share of it); null for none.
  const WatermarkImage* watermark = nullptr;
};

// Aspect modes of SetRatio.
constexpr int kRatioStretch = 0;
constexpr int kRatioKeepAspect = 1;

// Zoom operations of SetScale (compared as floats).
constexpr float kZoomReset = 0;
constexpr float kZoomDragBegin = 1;
constexpr float kZoomDrag = 2;
constexpr float kZoomOut = 3;
constexpr float kZoomIn = 4;

class IVideoRender {
 public:
  virtual ~IVideoRender() = default;
  // (Re)creates the renderer's device or codec.
  virtual int Init() = 0;
  // Releases device, codec and drawing resources; the renderer can be
  // initialised again afterwards.
  virtual int Uninit() = 0;
  // Records the window and registers it; the hardware-decoding renderer takes
  // `option` as the codec kind (0 H.264, 1 H.265).
  virtual int SetWindow(HWND window, int option) = 0;
  // Display device (monitor) name to render on; the text is not copied. Null
  // answers 1 and changes nothing.
  virtual int SetDisplayDevice(const char* name) = 0;
  virtual int Reserved5(int) { return 0; }
  virtual int SetVideoFormat(int width, int height, int formatCode) = 0;
  virtual int Reserved7() { return 0; }
  // Stops all drawing for good (another renderer took the window).
  virtual int Detach() = 0;
  virtual int Reserved9() { return 0; }
  virtual int Reserved10() { return 0; }
  virtual int Reserved11(int, int, int) { return 0; }
  // Draws the picture (the hardware renderer decodes the sample).
  virtual int RenderImmediately(VideoPicture* picture) = 0;
  // Draws the last picture again (or presents the last decoded one).
  virtual int Flush() = 0;
  virtual int Reserved14(int) { return 0; }
  virtual int Reserved15(int) { return 0; }
  // Copies the last picture into the caller's planes (which must have room
  // for it), or writes it as a JPEG file (hardware renderer). 1: none yet.
  virtual int GetCurrentVideoData(VideoPicture* out) = 0;
  virtual int Reserved17(int, int, int, int, int) { return 0; }
  virtual int Reserved18(int) { return 0; }
  virtual void Reserved19(int, int) {}
  virtual void Reserved20(int, int) {}
  virtual void SetRefClock(::CMediaRefClock*) {}
  virtual int Reserved22() { return 0; }
  virtual void SetCallback(void* /*callback*/, void* /*user*/) {}
  virtual int Reserved24() { return 0; }
  virtual int Reserved25() { return 0; }
  virtual void Reserved26(int) {}
  // Rotation in degrees; 180 turns the picture upside down, 90 and 270 have
  // no effect.
  virtual void SetRotation(float degrees) = 0;
  // Zoom and pan at a window client point; see the kZoom operations.
  virtual void SetScale(int x, int y, float operation) = 0;
  // kRatioStretch or kRatioKeepAspect.
  virtual void SetRatio(int mode) = 0;
  virtual void SetNvrPlayDuration(int /*seconds*/) {}
  virtual void Reserved31(int) {}
};

// Factories: false, creating nothing, when the slot already holds a
// renderer; else the new renderer is stored in the slot.
bool CreateGDIRender(IVideoRender** slot);
bool CreateD3DTransRender(IVideoRender** slot);
bool CreateDXVARender(IVideoRender** slot);
// The renderer a render type selects: kRenderTypeGdi the GDI renderer, any
// other value the Direct3D renderer.
bool CreateVideoRenderOfType(uint32_t renderType, IVideoRender** slot);
// Deletes the renderer and clears the slot; an empty slot does nothing.
void DestroyVideoRender(IVideoRender** slot);

}  // namespace VEX_Common_Player
