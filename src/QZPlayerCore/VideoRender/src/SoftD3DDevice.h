#pragma once
// The Direct3D renderer's device, in software: a view the size of the
// window's client area when the device was made, three 8-bit textures (Y, U,
// V), a world transform of the quad that exactly fills the view (rotation
// about x, scale, translation in window fractions), BT.601 conversion, and
// presentation into the window's pixel buffer. Drawing plans the quad; the
// present samples the planes (nearest texel, as the quad's point filter
// does) at the size the quad covers on the view (16 pixels of a row at a
// time, RowGather.h), lays the picture's watermark, sampled the same way,
// over them, and converts each sampled row (BT.601 limited range,
// RowToBgra.h) while it is in the processor's nearest cache straight into
// the window's buffer: one pass over the picture's rows, no frame-sized
// copy on the way. Only a
// window whose size changed since gets the frame through a back buffer,
// stretched over its client area as a windowed swap chain is. Device loss
// and failures come only from the fault injection switch
// (D3DFaultInjection.h) or a window that is gone.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "RowGather.h"
#include "WindowPixels.h"
#include "videorender/WatermarkImage.h"
#include "vexor/win32/win_types.h"

namespace VEX_Common_Player {

constexpr uint32_t kD3DOk = 0;
constexpr uint32_t kD3DErrDeviceLost = 0x88760868;
constexpr uint32_t kD3DErrDeviceNotReset = 0x88760869;
constexpr uint32_t kD3DErrInvalidCall = 0x8876086C;

struct QuadTransform {
  float rotationX = 0;  // radians
  float scaleX = 1, scaleY = 1;
  float transX = 0, transY = 0;  // fractions of the view's width and height
};

// An 8-bit texture. Drawing reads `rows`, `stride` bytes apart: the
// uploaded plane itself when its rows are wide enough, else the texture's
// own texels, which are only allocated for such a copy.
struct Texture8 {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> texels;
  const uint8_t* rows = nullptr;
  size_t stride = 0;
};

class SoftD3DDevice {
 public:
  // A device bound to `window` with a back buffer of width x height; null
  // (and *result set) when creation fails.
  static std::unique_ptr<SoftD3DDevice> Create(HWND window, int width, int height, uint32_t* result);
  ~SoftD3DDevice();
  SoftD3DDevice(const SoftD3DDevice&) = delete;
  SoftD3DDevice& operator=(const SoftD3DDevice&) = delete;

  uint32_t TestCooperativeLevel() const;
  // Y of width x height, U and V of the integer halves; false for an empty size.
  bool CreateTextures(int width, int height);
  bool HasTextures() const { return textures_[0].width > 0; }
  // Starts a frame: the colour of the view where no quad is drawn.
  uint32_t Clear(uint32_t argb);
  // Fails while a draw failure is injected or without textures.
  uint32_t LockTextures();
  // Texture `index` takes a plane, one texture row per plane row, cut to
  // the texture's width. A plane with rows at least that wide is read in
  // place, so it has to stay as it is until the frame is presented; a
  // narrower one is copied.
  void UploadPlane(int index, const uint8_t* plane, int lineSize);
  void SetTransform(const QuadTransform& world) { world_ = world; }
  // The watermark laid over the uploaded planes (null for none); it is
  // drawn only when it was made for the textures' size.
  void SetWatermark(const WatermarkImage* image);
  // Samples the textures for the quad of the current transform (black
  // before any upload); the present converts and shows it.
  uint32_t DrawQuad();
  // Shows the frame in the window; a quad that could not be converted
  // shows black and fails the call.
  uint32_t Present();

 private:
  SoftD3DDevice(HWND window, int width, int height, uint64_t epoch);

  // The quad's edges in back-buffer pixels and the pixels whose centres it
  // covers; false when it covers none.
  struct QuadArea {
    float left, right, top, bottom;
    int x0, x1, y0, y1;
    bool operator==(const QuadArea&) const = default;
  };
  // What the column and row tables were made for: while it stays the same
  // (a live cell's frames), each frame's drawing only gathers and converts.
  struct SamplingPlan {
    QuadArea quad;
    int textureWidth, textureHeight;
    bool upsideDown;
    bool operator==(const SamplingPlan&) const = default;
  };
  // What a frame's quad shows.
  enum class QuadContent { kNone, kBlack, kSampled };
  bool QuadOnView(QuadArea* area) const;
  // The frame, all of the view's pixels, into `target`.
  void DrawFrame(const WindowTarget& target);
  // The back buffer, made when first needed.
  WindowTarget BackBuffer();
  // The texels the covered row `y` shows, with the watermark laid over
  // them, into the row's samples (Y, then U and V at half width, rounded
  // up); an odd row keeps the chroma of the even one before it.
  void SampleRow(int y);
  // Makes the tables again unless they were made for this quad.
  void PlanSampling(const QuadArea& quad, bool upsideDown);
  // The texture column of each covered pixel, and of each chroma sample.
  void MapColumns(const QuadArea& quad);
  // The texture row each covered row (from the quad's top) shows.
  void MapRows(const QuadArea& quad, bool upsideDown);
  // The chroma texture row of the covered row `y`.
  int ChromaRow(int y) const;
  // Asks for the texels the covered row `y` samples, ahead of gathering them.
  void PrefetchRow(int y) const;
  // Samples the watermark for the current tables unless that was done for
  // this plan and image; false when there is none to draw.
  bool PlanWatermark();
  // Lays the sampled watermark over sampled luma row `y` (and its chroma
  // rows when `y` is even).
  void MarkRow(int y, uint8_t* luma, uint8_t* u, uint8_t* v) const;
  // The sampled rows of the quad, row by row, into `target`.
  void ConvertSamples(const QuadArea& quad, const WindowTarget& target);

  HWND window_;
  int width_;
  int height_;
  uint64_t epoch_;
  std::vector<uint32_t> backBuffer_;
  Texture8 textures_[3];
  QuadTransform world_;
  // The frame being drawn: its clear colour, and its quad and what it shows.
  uint32_t clearColour_ = 0xFF000000u;
  QuadContent content_ = QuadContent::kNone;
  QuadArea drawn_{};
  // The samples of one row (see SampleRow); whether the quad has a
  // watermark to lay over them.
  std::vector<uint8_t> rowSamples_;
  bool marking_ = false;
  // The texture column of each covered pixel and of each chroma sample, and
  // the texture row of each covered row; the gathers of the luma and the
  // chroma rows, planned from the column tables.
  std::vector<int> columns_;
  std::vector<int> chromaColumns_;
  std::vector<int> rows_;
  RowGather lumaGather_;
  RowGather chromaGather_;
  std::optional<SamplingPlan> planned_;
  // The stretches of each row of a sampled watermark that have any
  // opacity, with their samples: a mark of a few words over a large cell
  // leaves most of each row untouched. Only the runs' samples are kept,
  // packed one run after another, so a frame reads a few kilobytes in
  // order instead of lines scattered over frame-sized tables that the
  // decoder has long pushed out of the cache.
  struct MarkedRuns {
    struct Run {
      size_t begin, end;
      // Where the run's samples start in `samples`: each layer's
      // (end - begin) bytes in turn, the opacity last.
      size_t at;
    };
    std::vector<Run> runs;
    // Row y's runs are runs[firstRun[y]] up to runs[firstRun[y + 1]].
    std::vector<size_t> firstRun;
    std::vector<uint8_t> samples;
    // `layers` are planes of width x height, the opacity last.
    void Find(const std::vector<const std::vector<uint8_t>*>& layers, size_t width, size_t height);
  };
  // The watermark, the plan it was sampled for and the runs of each covered
  // row, and each chroma row, that have opacity (luma colour and opacity;
  // U, V and their opacity).
  std::shared_ptr<const WatermarkImage> watermark_;
  struct SampledMark {
    std::shared_ptr<const WatermarkImage> image;
    std::optional<SamplingPlan> plan;
    MarkedRuns lumaRuns, chromaRuns;
  } mark_;
};

}  // namespace VEX_Common_Player
