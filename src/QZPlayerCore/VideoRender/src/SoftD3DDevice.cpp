#include "SoftD3DDevice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "RowToBgra.h"
#include "WindowPixels.h"
#include "videorender/D3DFaultInjection.h"
#include "vexor/win32/windows.h"

namespace VEX_Common_Player {
namespace {

std::atomic<int> gFailCreations{0};
std::atomic<int> gFailDraws{0};
// Devices made before the loss epoch are lost.
std::atomic<uint64_t> gEpoch{1};
std::atomic<uint64_t> gLossEpoch{0};
std::atomic<bool> gResetAllowed{false};

bool TakeOne(std::atomic<int>& counter) {
  int left = counter.load();
  while (left > 0) {
    if (counter.compare_exchange_weak(left, left - 1)) return true;
  }
  return false;
}

void FillRect(const WindowTarget& target, int x0, int y0, int x1, int y1, uint32_t argb) {
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = target.pixels + static_cast<size_t>(y) * target.stridePixels;
    std::fill(row + x0, row + x1, argb);
  }
}

// The first and one-past-last pixel whose centre lies in [from, to).
void CoveredPixels(float from, float to, int limit, int* first, int* last) {
  *first = std::clamp(static_cast<int>(std::ceil(from - 0.5f)), 0, limit);
  *last = std::clamp(static_cast<int>(std::ceil(to - 0.5f)), 0, limit);
}

}  // namespace

namespace d3dfaults {
void FailDeviceCreations(int count) { gFailCreations = count; }
void FailDraws(int count) { gFailDraws = count; }
void LoseDevices() {
  gResetAllowed = false;
  gLossEpoch = ++gEpoch;
}
void AllowDeviceReset() { gResetAllowed = true; }
void Clear() {
  gFailCreations = 0;
  gFailDraws = 0;
  gLossEpoch = 0;
  gResetAllowed = false;
}
}  // namespace d3dfaults

SoftD3DDevice::SoftD3DDevice(HWND window, int width, int height, uint64_t epoch)
    : window_(window), width_(width), height_(height), epoch_(epoch) {}

SoftD3DDevice::~SoftD3DDevice() = default;

std::unique_ptr<SoftD3DDevice> SoftD3DDevice::Create(HWND window, int width, int height, uint32_t* result) {
  if (TakeOne(gFailCreations) || !IsWindow(window) || width <= 0 || height <= 0) {
    *result = kD3DErrInvalidCall;
    return nullptr;
  }
  *result = kD3DOk;
  return std::unique_ptr<SoftD3DDevice>(new SoftD3DDevice(window, width, height, gEpoch.load()));
}

uint32_t SoftD3DDevice::TestCooperativeLevel() const {
  if (epoch_ < gLossEpoch.load()) return gResetAllowed ? kD3DErrDeviceNotReset : kD3DErrDeviceLost;
  if (!IsWindow(window_)) return kD3DErrDeviceLost;
  return kD3DOk;
}

bool SoftD3DDevice::CreateTextures(int width, int height) {
  if (width < 2 || height < 2) return false;
  const int sizes[3][2] = {{width, height}, {width / 2, height / 2}, {width / 2, height / 2}};
  for (int i = 0; i < 3; ++i) {
    textures_[i].width = sizes[i][0];
    textures_[i].height = sizes[i][1];
    // Texels are only needed for a plane narrower than the texture; until
    // a plane is uploaded, the texture reads as black.
    textures_[i].texels.clear();
    textures_[i].rows = nullptr;
    textures_[i].stride = 0;
  }
  return true;
}

uint32_t SoftD3DDevice::Clear(uint32_t argb) {
  clearColour_ = argb;
  content_ = QuadContent::kNone;
  return kD3DOk;
}

uint32_t SoftD3DDevice::LockTextures() {
  if (!HasTextures() || TakeOne(gFailDraws)) return kD3DErrInvalidCall;
  return kD3DOk;
}

void SoftD3DDevice::UploadPlane(int index, const uint8_t* plane, int lineSize) {
  Texture8& texture = textures_[index];
  if (!plane || lineSize <= 0) return;
  if (lineSize >= texture.width) {
    // Reading the plane where it is saves copying a whole picture per frame.
    texture.rows = plane;
    texture.stride = static_cast<size_t>(lineSize);
    return;
  }
  const size_t bytes = static_cast<size_t>(lineSize);
  texture.texels.resize(static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height));
  for (int row = 0; row < texture.height; ++row) {
    std::memcpy(texture.texels.data() + static_cast<size_t>(row) * static_cast<size_t>(texture.width),
                plane + static_cast<size_t>(row) * bytes, bytes);
  }
  texture.rows = texture.texels.data();
  texture.stride = static_cast<size_t>(texture.width);
}

bool SoftD3DDevice::QuadOnView(QuadArea* area) const {
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  // The quad spans the whole view; scaling is about the view's centre.
  area->left = w * (0.5f - world_.scaleX / 2 + world_.transX);
  area->right = w * (0.5f + world_.scaleX / 2 + world_.transX);
  area->top = h * (0.5f - world_.scaleY / 2 + world_.transY);
  area->bottom = h * (0.5f + world_.scaleY / 2 + world_.transY);
  if (area->right <= area->left || area->bottom <= area->top) return false;
  CoveredPixels(area->left, area->right, width_, &area->x0, &area->x1);
  CoveredPixels(area->top, area->bottom, height_, &area->y0, &area->y1);
  return area->x1 > area->x0 && area->y1 > area->y0;
}

uint32_t SoftD3DDevice::DrawQuad() {
  if (!HasTextures()) return kD3DErrInvalidCall;
  QuadArea quad{};
  if (!QuadOnView(&quad)) return kD3DOk;
  drawn_ = quad;
  if (!textures_[0].rows || !textures_[1].rows || !textures_[2].rows) {
    // Nothing uploaded yet: a black quad.
    content_ = QuadContent::kBlack;
    return kD3DOk;
  }
  // Turning the quad about x by half a turn shows its rows in reverse order.
  PlanSampling(quad, std::cos(world_.rotationX) < 0);
  marking_ = PlanWatermark();
  content_ = QuadContent::kSampled;
  return kD3DOk;
}

namespace {

// Sampled rows lie pages apart, where the processor's own prefetcher does
// not follow, and the decoded picture is seldom still in this core's cache:
// the rows this many ahead of the one being gathered are asked for, enough
// to cover the memory's latency. They are asked into the second-level
// cache, which holds many more lines in flight than the first: four rows
// ahead into the first level left the gather waiting on memory (a picture
// drawn one a frame, as a live cell draws it, took about a tenth longer).
constexpr int kPrefetchRows = 16;
// __builtin_prefetch's locality for the second-level cache (prefetcht1).
constexpr int kSecondLevel = 2;

// The granularity of a watermark's runs: a row's opacity is looked at in
// blocks of this many samples, and only blocks with any are blended.
constexpr size_t kRunBlock = 16;

// Asks for the bytes of a row between the first and last column it samples.
void PrefetchSpan(const uint8_t* row, const RowGather& gather) {
  const uint8_t* first = row + gather.First();
  const uint8_t* last = row + gather.Last();
  for (const uint8_t* at = first; at < last; at += 64) __builtin_prefetch(at, 0, kSecondLevel);
  __builtin_prefetch(last, 0, kSecondLevel);
}

}  // namespace

void SoftD3DDevice::PlanSampling(const QuadArea& quad, bool upsideDown) {
  const SamplingPlan plan{quad, textures_[0].width, textures_[0].height, upsideDown};
  if (planned_ == plan) return;
  MapColumns(quad);
  MapRows(quad, upsideDown);
  planned_ = plan;
}

void SoftD3DDevice::MapColumns(const QuadArea& quad) {
  const Texture8& ty = textures_[0];
  const Texture8& tu = textures_[1];
  const int width = quad.x1 - quad.x0;
  const int chromaWidth = (width + 1) / 2;
  columns_.resize(static_cast<size_t>(width));
  chromaColumns_.resize(static_cast<size_t>(chromaWidth));
  for (int x = 0; x < width; ++x) {
    const float u = (static_cast<float>(quad.x0 + x) + 0.5f - quad.left) / (quad.right - quad.left);
    columns_[static_cast<size_t>(x)] = std::clamp(static_cast<int>(u * static_cast<float>(ty.width)), 0, ty.width - 1);
  }
  // A chroma sample serves two pixels each way: the one of the even pixel.
  for (int x = 0; x < chromaWidth; ++x) {
    chromaColumns_[static_cast<size_t>(x)] = std::min(columns_[static_cast<size_t>(2 * x)] / 2, tu.width - 1);
  }
  lumaGather_.Plan(columns_, ty.width);
  chromaGather_.Plan(chromaColumns_, tu.width);
}

void SoftD3DDevice::MapRows(const QuadArea& quad, bool upsideDown) {
  const Texture8& ty = textures_[0];
  const int height = quad.y1 - quad.y0;
  rows_.resize(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    float v = (static_cast<float>(quad.y0 + y) + 0.5f - quad.top) / (quad.bottom - quad.top);
    if (upsideDown) v = 1 - v;
    rows_[static_cast<size_t>(y)] = std::clamp(static_cast<int>(v * static_cast<float>(ty.height)), 0, ty.height - 1);
  }
}

int SoftD3DDevice::ChromaRow(int y) const { return std::min(rows_[static_cast<size_t>(y)] / 2, textures_[1].height - 1); }

void SoftD3DDevice::PrefetchRow(int y) const {
  const Texture8& ty = textures_[0];
  const int row = rows_[static_cast<size_t>(y)];
  // A row shown twice (the picture enlarged) is asked for once.
  if (y == 0 || row != rows_[static_cast<size_t>(y) - 1]) {
    PrefetchSpan(ty.rows + static_cast<size_t>(row) * ty.stride, lumaGather_);
  }
  if (y % 2 != 0) return;
  const int chromaRow = ChromaRow(y);
  if (y >= 2 && chromaRow == ChromaRow(y - 2)) return;
  for (int plane = 1; plane < 3; ++plane) {
    PrefetchSpan(textures_[plane].rows + static_cast<size_t>(chromaRow) * textures_[plane].stride, chromaGather_);
  }
}

void SoftD3DDevice::SetWatermark(const WatermarkImage* image) {
  if (image == watermark_.get()) return;
  watermark_ = image ? image->shared_from_this() : nullptr;
}

bool SoftD3DDevice::PlanWatermark() {
  const WatermarkImage* image = watermark_.get();
  if (!image || image->width != textures_[0].width || image->height != textures_[0].height) return false;
  if (mark_.image == watermark_ && mark_.plan == planned_) return true;
  const size_t width = columns_.size(), height = rows_.size();
  const size_t chromaWidth = chromaColumns_.size(), chromaHeight = (height + 1) / 2;
  const auto imageWidth = static_cast<size_t>(image->width), imageChromaWidth = static_cast<size_t>(image->ChromaWidth());
  // The whole sampled mark is only needed to find its runs.
  std::vector<uint8_t> luma(width * height), lumaAlpha(width * height);
  for (size_t y = 0; y < height; ++y) {
    const size_t from = static_cast<size_t>(rows_[y]) * imageWidth, to = y * width;
    for (size_t x = 0; x < width; ++x) {
      const size_t texel = from + static_cast<size_t>(columns_[x]);
      luma[to + x] = image->luma[texel];
      lumaAlpha[to + x] = image->lumaAlpha[texel];
    }
  }
  std::vector<uint8_t> u(chromaWidth * chromaHeight), v(chromaWidth * chromaHeight),
      chromaAlpha(chromaWidth * chromaHeight);
  for (size_t y = 0; y < chromaHeight; ++y) {
    const size_t from = static_cast<size_t>(ChromaRow(static_cast<int>(2 * y))) * imageChromaWidth, to = y * chromaWidth;
    for (size_t x = 0; x < chromaWidth; ++x) {
      const size_t texel = from + static_cast<size_t>(chromaColumns_[x]);
      u[to + x] = image->u[texel];
      v[to + x] = image->v[texel];
      chromaAlpha[to + x] = image->chromaAlpha[texel];
    }
  }
  mark_.lumaRuns.Find({&luma, &lumaAlpha}, width, height);
  mark_.chromaRuns.Find({&u, &v, &chromaAlpha}, chromaWidth, chromaHeight);
  mark_.image = watermark_;
  mark_.plan = planned_;
  return true;
}

void SoftD3DDevice::MarkedRuns::Find(const std::vector<const std::vector<uint8_t>*>& layers, size_t width,
                                     size_t height) {
  runs.clear();
  samples.clear();
  firstRun.assign(height + 1, 0);
  for (size_t y = 0; y < height; ++y) {
    firstRun[y] = runs.size();
    const uint8_t* opacity = layers.back()->data() + y * width;
    for (size_t block = 0; block < width; block += kRunBlock) {
      const size_t end = std::min(block + kRunBlock, width);
      if (std::all_of(opacity + block, opacity + end, [](uint8_t value) { return value == 0; })) continue;
      if (runs.size() > firstRun[y] && runs.back().end == block) {
        runs.back().end = end;
      } else {
        runs.push_back(Run{block, end, 0});
      }
    }
    for (size_t r = firstRun[y]; r < runs.size(); ++r) {
      runs[r].at = samples.size();
      for (const std::vector<uint8_t>* layer : layers) {
        const uint8_t* row = layer->data() + y * width;
        samples.insert(samples.end(), row + runs[r].begin, row + runs[r].end);
      }
    }
  }
  firstRun[height] = runs.size();
}

void SoftD3DDevice::MarkRow(int y, uint8_t* luma, uint8_t* u, uint8_t* v) const {
  const size_t row = static_cast<size_t>(y);
  const MarkedRuns& lumaRuns = mark_.lumaRuns;
  for (size_t r = lumaRuns.firstRun[row]; r < lumaRuns.firstRun[row + 1]; ++r) {
    const MarkedRuns::Run& run = lumaRuns.runs[r];
    const size_t count = run.end - run.begin;
    const uint8_t* samples = lumaRuns.samples.data() + run.at;
    BlendWatermarkRow(luma + run.begin, samples, samples + count, static_cast<int>(count));
  }
  if (y % 2 != 0) return;
  const size_t chromaRow = row / 2;
  const MarkedRuns& chromaRuns = mark_.chromaRuns;
  for (size_t r = chromaRuns.firstRun[chromaRow]; r < chromaRuns.firstRun[chromaRow + 1]; ++r) {
    const MarkedRuns::Run& run = chromaRuns.runs[r];
    const size_t count = run.end - run.begin;
    const uint8_t* samples = chromaRuns.samples.data() + run.at;
    BlendWatermarkRow(u + run.begin, samples, samples + 2 * count, static_cast<int>(count));
    BlendWatermarkRow(v + run.begin, samples + count, samples + 2 * count, static_cast<int>(count));
  }
}

void SoftD3DDevice::SampleRow(int y) {
  const Texture8& ty = textures_[0];
  const Texture8& tu = textures_[1];
  const Texture8& tv = textures_[2];
  const size_t width = columns_.size(), chromaWidth = chromaColumns_.size();
  uint8_t* luma = rowSamples_.data();
  uint8_t* u = luma + width;
  uint8_t* v = u + chromaWidth;
  const size_t row = static_cast<size_t>(rows_[static_cast<size_t>(y)]);
  lumaGather_.Gather(ty.rows + row * ty.stride, luma);
  // An odd row shares the chroma of the even one before it, still in place.
  if (y % 2 == 0) {
    const size_t chromaRow = static_cast<size_t>(ChromaRow(y));
    chromaGather_.Gather(tu.rows + chromaRow * tu.stride, u);
    chromaGather_.Gather(tv.rows + chromaRow * tv.stride, v);
  }
  if (marking_) MarkRow(y, luma, u, v);
}

void SoftD3DDevice::ConvertSamples(const QuadArea& quad, const WindowTarget& target) {
  const int width = quad.x1 - quad.x0, height = quad.y1 - quad.y0;
  const size_t chromaWidth = chromaColumns_.size();
  rowSamples_.resize(static_cast<size_t>(width) + 2 * chromaWidth);
  for (int y = 0; y < std::min(kPrefetchRows, height); ++y) PrefetchRow(y);
  for (int y = 0; y < height; ++y) {
    if (y + kPrefetchRows < height) PrefetchRow(y + kPrefetchRows);
    SampleRow(y);
    const uint8_t* luma = rowSamples_.data();
    uint32_t* out = target.pixels + static_cast<size_t>(quad.y0 + y) * target.stridePixels + quad.x0;
    ConvertRowToBgra(luma, luma + width, luma + width + chromaWidth, width, out);
  }
}

void SoftD3DDevice::DrawFrame(const WindowTarget& target) {
  if (content_ == QuadContent::kNone) {
    FillRect(target, 0, 0, width_, height_, clearColour_);
    return;
  }
  const QuadArea& quad = drawn_;
  FillRect(target, 0, 0, width_, quad.y0, clearColour_);
  FillRect(target, 0, quad.y1, width_, height_, clearColour_);
  FillRect(target, 0, quad.y0, quad.x0, quad.y1, clearColour_);
  FillRect(target, quad.x1, quad.y0, width_, quad.y1, clearColour_);
  if (content_ == QuadContent::kBlack) {
    FillRect(target, quad.x0, quad.y0, quad.x1, quad.y1, 0xFF000000u);
    return;
  }
  ConvertSamples(quad, target);
}

WindowTarget SoftD3DDevice::BackBuffer() {
  backBuffer_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  return WindowTarget{backBuffer_.data(), static_cast<size_t>(width_)};
}

uint32_t SoftD3DDevice::Present() {
  if (TestCooperativeLevel() != kD3DOk) return kD3DErrDeviceLost;
  const WindowDraw direct =
      DrawWindowOfSize(window_, width_, height_, [this](const WindowTarget& target) { DrawFrame(target); });
  if (direct == WindowDraw::kNoBuffer) return kD3DErrDeviceLost;
  if (direct == WindowDraw::kOtherSize) {
    // Like a windowed swap chain, the frame is stretched over the client
    // area the window has now.
    const WindowTarget back = BackBuffer();
    DrawFrame(back);
    const PixelPicture picture{back.pixels, width_, height_, width_};
    const RECT whole{0, 0, width_, height_};
    RECT client = ClientRectOf(window_);
    if (client.right <= client.left || client.bottom <= client.top) client = whole;
    if (!StretchToWindow(window_, picture, whole, client)) return kD3DErrDeviceLost;
  }
  return kD3DOk;
}

}  // namespace VEX_Common_Player
