/*
 * Draws one bar per store from its own copy of the per-store records, and turns the pointer into a
 * tip panel, a scroll step or a selection notice. Reload fills the copy and resets the scroll.
 * Each paint then takes the axis scale from the largest count and, while drawing, stores the bars'
 * rectangles and how many bars fit. Hovering, pressing and releasing read those stored results, so
 * they answer for the last painted bars. A bar's index is its visible position; adding the scroll
 * offset gives its record.
 */
#include "cash/protect/cashp_store_report_ui.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/surface.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "ui/lang_text.h"

namespace {

// Positions are pixels within the control. The base line at 250 and the top limit at 50 leave 200
// pixels for the full scale, which is the 200 in the bar height formula; change them together.
constexpr int kStoreAxisLeft = 58;
constexpr int kStoreAxisBottom = 250;
constexpr int kStoreBarTopLimit = 50;
constexpr int kStoreMinSlot = 90;
constexpr int kStoreDragStep = 30;
constexpr vexgfx::Argb kStoreBarColour = 0xFF1890FF;
constexpr vexgfx::Argb kStoreBaseLine = 0xFFD9D9D9;
constexpr vexgfx::Argb kStoreGridLine = 0xFFE8E8E8;
constexpr uint32_t kStoreRightText = vexgfx::DT_RIGHT | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE;
constexpr uint32_t kStoreLeftText = vexgfx::DT_LEFT | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE;

// Ties an exception type to its label in the tip panel and to the key of its caption. A type
// without a row here is skipped when the tip is filled.
struct StoreTipLabel {
  int type;
  const wchar_t* label;
  const char* key;
};
constexpr StoreTipLabel kStoreTipLabels[] = {
    {1, L"lbCashaASVip", "STRING_CASHP_VIP"},     {2, L"lbCashaASLarge", "STRING_CASHP_LARGE"},
    {3, L"lbCashaASRelate", "STRING_CASHP_RELATE"}, {4, L"lbCashaASSale", "STRING_CASHP_SALE"},
    {5, L"lbCashaASBack", "STRING_CASHP_BACK"},   {6, L"lbCashaASTrade", "STRING_CASHP_TRADE"},
    {7, L"lbCashaASPay", "STRING_CASHP_PAY"}};

int StoreGridY(const CCashpStoreReportUI::AxisScale& scale, int j) {
  return scale.steps == 1 && j == 1 ? kStoreAxisBottom : 50 * j + 50;
}

void StoreTick(vexgfx::DrawContext& dc, int x) { dc.FillRect(vexgfx::Rect{x, 251, x + 1, 255}, kStoreBaseLine); }

std::wstring StoreCountText(const std::wstring& name, int count) {
  return name + L" : " + std::to_wstring(count);
}

}  // namespace

void* CCashpStoreReportUI::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"CashpStoreReport") == 0) return this;
  return CContainerUI::GetInterface(name);
}

// The first call marks the area the chart is leaving; the base class then moves it.
void CCashpStoreReportUI::SetPos(RECT rc, bool needInvalidate) {
  Invalidate();
  CContainerUI::SetPos(rc, needInvalidate);
}

void CCashpStoreReportUI::Reload(DirectUICore::CControlUI* tipPanel) {
  tip_ = tipPanel;
  // The panel stands over the chart beside the bar: the pointer passes
  // through it to the chart, which moves or hides it.
  if (tip_) tip_->SetMouseEnabled(false);
  if (auto* panel = dynamic_cast<DirectUICore::CContainerUI*>(tip_)) panel->SetMouseChildEnabled(false);
  scroll_ = 0;
  // Emptied before the request, so without a business layer the chart is blank instead of showing
  // the former records.
  records_.clear();
  SdkCashPageInfo paging{};
  if (HubletMain* main = GetMainPtr()) main->GetCashStoreData(&paging, &records_);
  Invalidate();
}

// Rounds the largest count up to the next ten, hundred or thousand: 37 gives 37 / 10 * 10 + 10 =
// 40, and exactly 100 gives 110. Counts from 2 to 10 keep a top of 10, and 0 or 1 gives a single
// step to 1. The top is therefore at least 1 and can be divided by.
CCashpStoreReportUI::AxisScale CCashpStoreReportUI::ScaleOf(int largest) {
  AxisScale scale{10, 4};
  if (largest > 1000) scale.top = largest / 1000 * 1000 + 1000;
  else if (largest > 100) scale.top = largest / 100 * 100 + 100;
  else if (largest > 10) scale.top = largest / 10 * 10 + 10;
  else if (largest < 2) scale = {1, 1};
  return scale;
}

// Uses whole numbers when the steps divide the top evenly: 40 in 4 steps reads 40, 30, 20, 10, 0.
// Otherwise every label of the axis has one decimal: 110 reads 110.0, 82.5, 55.0, 27.5, 0.0.
std::string CCashpStoreReportUI::AxisLabel(const AxisScale& scale, int j) {
  char text[32];
  if (scale.top % scale.steps == 0)
    std::snprintf(text, sizeof(text), "%d", (scale.steps - j) * (scale.top / scale.steps));
  else
    std::snprintf(text, sizeof(text), "%.1f", double(scale.top) / scale.steps * (scale.steps - j));
  return text;
}

// A store that the organisation tree does not hold gets an empty name, and its bar is still drawn.
std::string CCashpStoreReportUI::StoreName(int32_t storeId) const {
  CGroup* store = OrgTreeCache::GetInstance()->FindStore(storeId);
  return store ? vexbase::WideToUtf8(store->name) : std::string();
}

void CCashpStoreReportUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  RECT meet{};
  if (!IntersectRect(&meet, &paint, &rcItem_)) return;
  CContainerUI::DoPaint(dc, paint);
  // PaintBars divides by the number of records, so an empty list has to stop here.
  if (records_.empty() || GetWidth() <= 0 || GetHeight() <= 0) return;
  vexgfx::Surface layer(GetWidth(), GetHeight());
  if (!layer.IsValid()) return;
  vexgfx::DrawContext layerDc(layer);
  layerDc.FillRect(layer.Bounds(), 0xFFFFFFFF);
  // Taken over all records, not just the visible ones, so the scale stays the same while the user
  // scrolls.
  int largest = 0;
  for (const SdkCashStoreAnalysisItem& record : records_) largest = std::max(largest, record.nUnusualTradeCount);
  const AxisScale scale = ScaleOf(largest);
  PaintAxis(layerDc, scale, GetWidth());
  PaintBars(layerDc, scale, GetWidth());
  // The layer holds the whole chart; the clip limits the copy to the part being repainted, and
  // Restore lifts it again for later drawing.
  dc.Save();
  dc.IntersectClip(vexgfx::Rect{meet.left, meet.top, meet.right, meet.bottom});
  dc.BitBlt(vexgfx::Point{rcItem_.left, rcItem_.top}, layer.Width(), layer.Height(), layer, vexgfx::Point{0, 0},
            vexgfx::BlitOp::Copy);
  dc.Restore();
}

void CCashpStoreReportUI::PaintAxis(vexgfx::DrawContext& dc, const AxisScale& scale, int width) {
  const vexgfx::Font font = manager_ ? manager_->GetFont(2) : vexgfx::Font{};
  // The axis's caption runs from the left edge over the row the bars leave
  // free above them: a longer caption than the axis labels' column shows whole.
  vexgfx::Rect title{0, 0, width, 22};
  dc.DrawText(vexbase::WideToUtf8(LangText("STRING_EXCEPT_COUNT")), title, kStoreLeftText, font, 0xFF999999);
  // Runs through j == steps, because the last line is the solid base line and not a dashed
  // gridline.
  for (int j = 0; j <= scale.steps; ++j) {
    const int y = StoreGridY(scale, j);
    vexgfx::Rect label{0, y - 10, 55, y + 10};
    dc.DrawText(AxisLabel(scale, j), label, kStoreRightText, font, 0xFF000000);
    if (j == scale.steps) {
      dc.FillRect(vexgfx::Rect{kStoreAxisLeft, y, width, y + 1}, kStoreBaseLine);
    } else {
      dc.SetPen(vexgfx::Pen::Dashed(kStoreGridLine, 1, {4, 2}));
      dc.MoveTo(vexgfx::Point{kStoreAxisLeft, y});
      dc.LineTo(vexgfx::Point{width, y});
    }
  }
}

void CCashpStoreReportUI::PaintBars(vexgfx::DrawContext& dc, const AxisScale& scale, int width) {
  const vexgfx::Font font = manager_ ? manager_->GetFont(2) : vexgfx::Font{};
  const int n = static_cast<int>(records_.size());
  // Stores share the width evenly but get at least 90 pixels each. At a width of 508, three stores
  // get 450 / 3 = 150 each; ten would get 45, so the slot becomes 90 and five fit. A control
  // narrower than the label column fits none.
  const int slot = std::max(kStoreMinSlot, (width - kStoreAxisLeft) / n);
  fitting_ = std::max(0, (width - kStoreAxisLeft) / slot);
  barRects_.clear();
  for (int k = 0; k < fitting_ && scroll_ + k < n; ++k) {
    const SdkCashStoreAnalysisItem& record = records_[size_t(scroll_ + k)];
    // Extra ticks at the left and right ends show that more stores lie beyond that side.
    if (k == 0 && scroll_ > 0) StoreTick(dc, 60);
    const int centre = kStoreAxisLeft + slot / 2 + slot * k;
    StoreTick(dc, centre);
    if (k == fitting_ - 1 && scroll_ + k + 1 < n) StoreTick(dc, 53 + (k + 1) * slot);
    // Starts with no height. A store without exceptions keeps this empty rectangle, so positions
    // in barRects_ still match the visible stores, and BarAt passes over it.
    RECT bar{centre - 10, kStoreAxisBottom, centre + 10, kStoreAxisBottom};
    if (record.nUnusualTradeCount > 0) {
      // A count of 30 on a scale of 40 gives 200 * 30 / 40 = 150 pixels, so the bar runs from 100
      // to 250. The 64-bit product keeps large counts from overflowing.
      bar.top = std::max(kStoreBarTopLimit,
                         kStoreAxisBottom - static_cast<int>(200LL * record.nUnusualTradeCount / scale.top));
      dc.FillRect(vexgfx::Rect{bar.left, bar.top, bar.right, bar.bottom}, kStoreBarColour);
    }
    barRects_.push_back(bar);
    const int nameLeft = 60 + slot * k;
    vexgfx::Rect name{nameLeft, 260, nameLeft + slot - 5, 285};
    dc.DrawText(StoreName(record.nStoreId), name,
                vexgfx::DT_CENTER | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE | vexgfx::DT_END_ELLIPSIS, font,
                0xFF000000);
  }
}

// Takes a window point and returns the visible position of the bar under it, or -1. The scroll
// offset is left to the caller.
int CCashpStoreReportUI::BarAt(POINT p) const {
  const POINT local{p.x - rcItem_.left, p.y - rcItem_.top};
  for (size_t i = 0; i < barRects_.size(); ++i) {
    const RECT& bar = barRects_[i];
    if (bar.top < bar.bottom && local.x >= bar.left && local.x < bar.right && local.y >= bar.top &&
        local.y < bar.bottom)
      return static_cast<int>(i);
  }
  return -1;
}

void CCashpStoreReportUI::UpdateTip(POINT p) {
  if (!tip_ || !manager_) return;
  const int index = BarAt(p);
  // The rectangles can stem from a paint of a longer list, so the index is checked against the
  // present records too.
  if (index < 0 || scroll_ + index >= static_cast<int>(records_.size())) {
    tip_->SetVisible(false);
    return;
  }
  const SdkCashStoreAnalysisItem& record = records_[size_t(scroll_ + index)];
  auto label = [this](const wchar_t* name) { return manager_->FindSubControlByName(tip_, name); };
  if (CGroup* store = OrgTreeCache::GetInstance()->FindStore(record.nStoreId)) {
    if (DirectUICore::CControlUI* storeLabel = label(L"lbCashaASStore")) {
      storeLabel->SetText(store->name.c_str());
      storeLabel->SetToolTip(store->name.c_str());
    }
  }
  if (DirectUICore::CControlUI* all = label(L"lbCashaASAll"))
    all->SetText(StoreCountText(LangText("STRING_EXCEPT_COUNT"), record.nUnusualTradeCount).c_str());
  for (const SdkCashUnusualRate& rate : record.stRates) {
    for (const StoreTipLabel& tipLabel : kStoreTipLabels) {
      if (tipLabel.type != rate.nType) continue;
      if (DirectUICore::CControlUI* control = label(tipLabel.label))
        control->SetText(StoreCountText(LangText(tipLabel.key), rate.nCount).c_str());
    }
  }
  const RECT& bar = barRects_[size_t(index)];
  // The panel touches the bar's right edge: with the control at 100 and the bar ending at 293, it
  // spans 393 to 503.
  const int left = rcItem_.left + bar.right;
  PlaceTip(RECT{left, rcItem_.top + 60, left + 110, rcItem_.top + 250});
  tip_->SetVisible(true);
}

// A floating panel is laid out by its parent from its float position, which
// counts from the parent's top left: a position set only on the panel would
// give way to the float position at the parent's next layout (showing the
// panel is one).
void CCashpStoreReportUI::PlaceTip(RECT place) {
  DirectUICore::CControlUI* parent = tip_->GetParent();
  if (!parent) {
    tip_->SetFloat(true);
    tip_->SetPos(place);
    return;
  }
  const RECT origin = parent->GetPos();
  // With the parent at 200, a place whose left is 393 becomes a float position of 193.
  tip_->SetFloatPos(RECT{place.left - origin.left, place.top - origin.top, place.right - origin.left,
                         place.bottom - origin.top});
}

// Dragging starts only in the band of store names below the axis, and only when some stores do not
// fit.
void CCashpStoreReportUI::OnPress(POINT p) {
  const bool overflows = fitting_ < static_cast<int>(records_.size());
  dragging_ = overflows && p.x >= rcItem_.left + kStoreAxisLeft && p.x < rcItem_.right &&
              p.y >= rcItem_.top + 251 && p.y < rcItem_.top + 290;
  if (dragging_) lastDrag_ = p;
}

void CCashpStoreReportUI::OnRelease(POINT p) {
  dragging_ = false;
  const int index = BarAt(p);
  // The same check as in UpdateTip; the notice then carries the store id, not the position.
  if (index < 0 || scroll_ + index >= static_cast<int>(records_.size())) return;
  if (tip_) tip_->SetVisible(false);
  if (manager_)
    manager_->SendNotify(this, L"CashpReportSelect", static_cast<WPARAM>(records_[size_t(scroll_ + index)].nStoreId));
}

// Each move of more than 30 pixels from the last anchor shifts the bars by one store: pressed at
// 400, reaching 369 scrolls one on and anchors at 369. The anchor also moves at either end of the
// list, so turning back responds after the same distance.
void CCashpStoreReportUI::OnDrag(POINT p) {
  if (!dragging_) return;
  const int n = static_cast<int>(records_.size());
  if (p.x < lastDrag_.x - kStoreDragStep) {
    lastDrag_ = p;
    if (scroll_ + fitting_ < n) {
      ++scroll_;
      Invalidate();
    }
  } else if (p.x > lastDrag_.x + kStoreDragStep) {
    lastDrag_ = p;
    if (scroll_ > 0) {
      --scroll_;
      Invalidate();
    }
  }
}

void CCashpStoreReportUI::DoEvent(DirectUICore::TEventUI& event) {
  const bool mouseEvent = event.type > DirectUICore::UIEVENT__MOUSEBEGIN && event.type < DirectUICore::UIEVENT__MOUSEEND;
  // With the mouse switched off, the event goes to the parent and none of the chart's own handling
  // runs.
  if (mouseEvent && !IsMouseEnabled()) {
    if (parent_) parent_->DoEvent(event);
    else CContainerUI::DoEvent(event);
    return;
  }
  switch (event.type) {
    case DirectUICore::UIEVENT_BUTTONDOWN: OnPress(event.mouse); break;
    case DirectUICore::UIEVENT_BUTTONUP: OnRelease(event.mouse); break;
    case DirectUICore::UIEVENT_MOUSEMOVE:
      // Dragging comes first, so the tip is looked up with the new scroll offset.
      OnDrag(event.mouse);
      UpdateTip(event.mouse);
      break;
    default: break;
  }
  CContainerUI::DoEvent(event);
}
