/*
 * Draws the ring of exception types into a cached layer and uses that same picture for hit
 * testing: the colour of the pixel under the mouse tells the type. DoPaint copies the layer to the
 * window and writes the centre text over it. New data, a new rectangle or a changed hover drops
 * the layer, and the next paint or mouse event builds it again through DrawLayer.
 */
#include "cash/protect/cashp_ring_map_ui.h"

#include <vexor/base/text.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "ui/lang_text.h"

namespace {

// Indexed by type - 1. Hit testing reads these colours back, so they must differ from each other,
// from the white background and from the empty ring's grey.
constexpr std::array<vexgfx::Argb, CCashpRingMapUI::kTypeCount> kRingTypeColours = {
    0xFF1890FF, 0xFFFACC14, 0xFF13C2C2, 0xFF20C953, 0xFFFF5370, 0xFF9A54FF, 0xFFFF6C2F};
// Clockwise order of the arcs from the top; type 7 comes before type 6.
constexpr int kRingDrawOrder[] = {1, 2, 3, 4, 5, 7, 6};
constexpr vexgfx::Argb kRingEmptyColour = 0xFFC0C0C0;
constexpr size_t kRingTextLimit = 18;
constexpr uint32_t kRingCentreText = vexgfx::DT_CENTER | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE;

// The field may fill its array without a terminator, so the length is bounded by the array size.
std::string RingBoundedText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// An arc of the circle in `box` stroked `width` wide with flat ends, as a
// filled band; angles in degrees clockwise on screen.
void FillRingArc(vexgfx::DrawContext& dc, const vexgfx::RectF& box, double width, double start, double sweep,
                 vexgfx::Argb colour) {
  // A share of one degree or less arrives here as 0 or below, once the gap is taken off, and draws
  // nothing.
  if (sweep <= 0) return;
  const double cx = box.x + box.width / 2, cy = box.y + box.height / 2, radius = box.width / 2;
  // Two steps per degree: a sweep of 90 gives 180 steps, so 181 points on each edge.
  const int steps = std::max(2, static_cast<int>(sweep * 2));
  std::vector<vexgfx::PointF> band;
  band.reserve(size_t(steps + 1) * 2);
  for (int side = 0; side < 2; ++side) {
    const double r = side == 0 ? radius + width / 2 : radius - width / 2;
    for (int i = 0; i <= steps; ++i) {
      // The inner edge runs backwards so that the outline closes without crossing itself. On a
      // full circle the two directions cancel under the winding rule, which leaves the hole
      // unfilled.
      const double degrees = side == 0 ? start + sweep * i / steps : start + sweep * (steps - i) / steps;
      const double a = degrees * 3.14159265358979 / 180.0;
      band.push_back(vexgfx::PointF{cx + r * std::cos(a), cy + r * std::sin(a)});
    }
  }
  dc.FillPolygon(band, colour, vexgfx::FillMode::Winding);
}

}  // namespace

std::string CutUtf8Chars(const std::string& text, size_t limit) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes (10xxxxxx) belong to the character before them, so only lead bytes count
    // and a cut never splits a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars++ == limit) return text.substr(0, i);
  }
  return text;
}

void* CCashpRingMapUI::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"CashpRingMap") == 0) return this;
  return CContainerUI::GetInterface(name);
}

// Alpha is ignored, the rest must match exactly; the background and the empty ring give 0, which
// stands for no type.
int CCashpRingMapUI::TypeOfColour(vexgfx::Argb colour) {
  for (int type = 1; type <= kTypeCount; ++type)
    if ((kRingTypeColours[size_t(type - 1)] & 0xFFFFFF) == (colour & 0xFFFFFF)) return type;
  return 0;
}

vexgfx::Argb CCashpRingMapUI::ColourOfType(int type) {
  return type >= 1 && type <= kTypeCount ? kRingTypeColours[size_t(type - 1)] : 0;
}

int CCashpRingMapUI::SweepOfShare(const char* share, size_t size) {
  const std::string text = RingBoundedText(share, size);
  // Whole degrees, rounded down: "25.5" gives 91.8, so 91. Text that holds no number gives 0.
  return static_cast<int>(std::strtod(text.c_str(), nullptr) * 360 / 100);
}

void CCashpRingMapUI::SetData(const SdkCashOverviewInfo* record) {
  if (record) record_ = *record;
  else record_.reset();
  // The old hover may name a type the new record lacks.
  hovered_ = 0;
  layer_.reset();
  Invalidate();
}

void CCashpRingMapUI::SetPos(RECT rc, bool needInvalidate) {
  layer_.reset();
  Invalidate();
  CContainerUI::SetPos(rc, needInvalidate);
}

void CCashpRingMapUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  RECT meet{};
  // Without a record nothing is painted, the base class's part included.
  if (!IntersectRect(&meet, &paint, &rcItem_) || !record_) return;
  CContainerUI::DoPaint(dc, paint);
  if (!DrawLayer()) return;
  dc.Save();
  dc.IntersectClip(vexgfx::Rect{meet.left, meet.top, meet.right, meet.bottom});
  dc.BitBlt(vexgfx::Point{rcItem_.left, rcItem_.top}, layer_->Width(), layer_->Height(), *layer_,
            vexgfx::Point{0, 0}, vexgfx::BlitOp::Copy);
  // The text goes straight to the window, not into the layer, so hit testing never reads its
  // pixels.
  PaintCentre(dc);
  dc.Restore();
}

bool CCashpRingMapUI::DrawLayer() {
  if (layer_) return true;
  if (!record_) return false;
  // A control without size still gets a surface of one pixel.
  layer_ = std::make_unique<vexgfx::Surface>(std::max(1, GetWidth()), std::max(1, GetHeight()));
  if (!layer_->IsValid()) {
    // Dropping the invalid surface lets the next call try again.
    layer_.reset();
    return false;
  }
  vexgfx::DrawContext layerDc(*layer_);
  PaintRing(layerDc);
  return true;
}

void CCashpRingMapUI::PaintRing(vexgfx::DrawContext& dc) {
  dc.FillRect(vexgfx::Rect{0, 0, layer_->Width(), layer_->Height()}, 0xFFFFFFFF);
  dc.SetAntialias(true);
  const vexgfx::RectF outer{20, 20, 146, 146};
  // Both boxes share the centre (93, 93). A normal arc covers radii 61 to 75 (68 ± 7), a hovered
  // one 61 to 85 (73 ± 12): it grows only outwards, so the pixel under the mouse keeps its type.
  const vexgfx::RectF inner{25, 25, 136, 136};
  if (record_->nTotalUnusualCount == 0) {
    FillRingArc(dc, inner, 14, 270, 360, kRingEmptyColour);
    return;
  }
  // An entry index per type among the first seven entries.
  std::array<int, kTypeCount + 1> entryOfType;
  // -1 marks a type without an entry. If a type occurs twice the later entry wins, as it does in
  // PaintCentre.
  entryOfType.fill(-1);
  for (int i = 0; i < kTypeCount; ++i) {
    const int type = record_->stRates[i].nType;
    if (type >= 1 && type <= kTypeCount) entryOfType[size_t(type)] = i;
  }
  // 270 degrees is the top of the ring, since y grows downwards.
  int start = 270;
  for (int type : kRingDrawOrder) {
    const int entry = entryOfType[size_t(type)];
    if (entry < 0 || record_->stRates[entry].nCount <= 0) continue;
    const SdkCashUnusualRate& rate = record_->stRates[entry];
    const bool hovered = type == hovered_;
    const int sweep = SweepOfShare(rate.achRate, sizeof(rate.achRate));
    // The missing degree leaves a gap before the next arc; start still advances by the full sweep.
    FillRingArc(dc, hovered ? outer : inner, hovered ? 24 : 14, start, sweep - 1, ColourOfType(type));
    start += sweep;
    // From 270 a sweep of 126 leads to 396, which becomes 36.
    if (start > 360) start -= 360;
  }
}

void CCashpRingMapUI::PaintCentre(vexgfx::DrawContext& dc) {
  if (!manager_) return;
  std::string number, label;
  const SdkCashUnusualRate* hoveredRate = nullptr;
  for (int i = 0; i < kTypeCount; ++i)
    if (hovered_ != 0 && record_->stRates[i].nType == hovered_) hoveredRate = &record_->stRates[i];
  // With no hovered entry the centre shows the total of all exceptions.
  if (hoveredRate) {
    number = std::to_string(hoveredRate->nCount);
    label = RingBoundedText(hoveredRate->achName, sizeof(hoveredRate->achName));
  } else {
    number = std::to_string(record_->nTotalUnusualCount);
    label = vexbase::WideToUtf8(JoinWords({LangText("STRING_ALL_VEP"), LangText("STRING_EXCEPT")}));
  }
  vexgfx::Rect numberBox{rcItem_.left + 45, rcItem_.top + 52, rcItem_.left + 45 + 94, rcItem_.top + 52 + 50};
  dc.DrawText(CutUtf8Chars(number, kRingTextLimit), numberBox, kRingCentreText, manager_->GetFont(6), 0xFF000000);
  vexgfx::Rect labelBox{rcItem_.left + 47, rcItem_.top + 102, rcItem_.left + 47 + 90, rcItem_.top + 102 + 25};
  dc.DrawText(CutUtf8Chars(label, kRingTextLimit), labelBox, kRingCentreText, manager_->GetFont(0), 0xFF999999);
}

// A hover that changed the type dropped the layer; a press before the
// next paint draws it again, so the press still finds its arc.
int CCashpRingMapUI::TypeAt(POINT p) {
  if (!DrawLayer()) return 0;
  // The layer's origin is the control's top left corner, so the mouse point is shifted by it.
  return TypeOfColour(layer_->GetPixel(p.x - rcItem_.left, p.y - rcItem_.top));
}

void CCashpRingMapUI::DoEvent(DirectUICore::TEventUI& event) {
  const bool press = event.type == DirectUICore::UIEVENT_BUTTONDOWN;
  if (IsMouseEnabled() && (press || event.type == DirectUICore::UIEVENT_MOUSEMOVE)) {
    const int type = TypeAt(event.mouse);
    const bool changed = type != hovered_;
    if (changed) {
      hovered_ = type;
      // The hovered arc is part of the layer, so a new hover needs a new picture.
      layer_.reset();
      Invalidate();
    }
    // Sent before the return below, so a press that also changes the hover still selects its type.
    // A press off the arcs sends nothing.
    if (press && type != 0 && manager_) manager_->SendNotify(this, L"CashpRingSelect", static_cast<WPARAM>(type));
    // An event that changed the hover ends here; the base class sees the others.
    if (changed) return;
  }
  CContainerUI::DoEvent(event);
}
