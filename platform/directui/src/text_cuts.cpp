#include "vexor/directui/text_cuts.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "attributes.h"
#include "vexor/directui/container.h"
#include "vexor/directui/control.h"
#include "vexor/directui/paint_manager.h"
#include "vexor/gfx/draw_context.h"
#include "vexor/win32/windows.h"

namespace DirectUICore {
namespace {

// Ink may stick out of its box or meet a neighbour's by the pixel that
// anti-aliasing and slanted glyphs give it.
constexpr LONG kInkSlack = 1;

enum class CutLogState { Unknown, Off, On };
std::atomic<CutLogState> g_cutLogState{CutLogState::Unknown};

struct CutRecord {
  std::mutex mutex;
  std::vector<TextCut> cuts;
  std::set<std::wstring> seen;
};

CutRecord& Cuts() {
  static CutRecord record;
  return record;
}

thread_local CControlUI* t_paintingControl = nullptr;
thread_local detail::TextCutWatch* t_textCutWatch = nullptr;

RECT FromGfxRect(const vexgfx::Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

bool InkInside(const RECT& ink, const RECT& area) {
  return ink.left >= area.left - kInkSlack && ink.top >= area.top - kInkSlack &&
         ink.right <= area.right + kInkSlack && ink.bottom <= area.bottom + kInkSlack;
}

bool InksMeet(const RECT& a, const RECT& b) {
  return std::min(a.right, b.right) - std::max(a.left, b.left) > kInkSlack &&
         std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > kInkSlack;
}

bool IsAncestorOf(const CControlUI* ancestor, const CControlUI* control) {
  for (const CControlUI* up = control ? control->GetParent() : nullptr; up; up = up->GetParent()) {
    if (up == ancestor) return true;
  }
  return false;
}

bool ScrollsItsChildren(const CControlUI* control) {
  const auto* container = dynamic_cast<const CContainerUI*>(control);
  if (!container) return false;
  const SIZE range = container->GetScrollRange();
  return range.cx > 0 || range.cy > 0;
}

// The part of the window its ancestors leave the control. An ancestor
// that scrolls lets its children run past its edges along the way it
// scrolls (a row half scrolled out is not cut by its list), and from it
// upwards that way is not bounded; the other way still is (a label that
// runs past the right edge of a page scrolling up and down is cut).
bool VisibleArea(const CControlUI& control, const SIZE& client, RECT* area) {
  constexpr LONG kFar = 1 << 28;
  RECT visible{-kFar, -kFar, kFar, kFar};
  bool acrossFree = false, downFree = false;
  const CControlUI* child = &control;
  for (const CControlUI* up = control.GetParent(); up; child = up, up = up->GetParent()) {
    if (const auto* scroller = dynamic_cast<const CContainerUI*>(up)) {
      const SIZE range = scroller->GetScrollRange();
      acrossFree = acrossFree || range.cx > 0;
      downFree = downFree || range.cy > 0;
    }
    if (acrossFree && downFree) return false;
    RECT shown = up->GetPos();
    if (!child->IsFloat()) {
      if (const auto* container = dynamic_cast<const CContainerUI*>(up)) {
        const RECT inset = container->GetInset();
        shown = RECT{shown.left + inset.left, shown.top + inset.top, shown.right - inset.right,
                     shown.bottom - inset.bottom};
      }
    }
    if (!acrossFree) {
      visible.left = std::max(visible.left, shown.left);
      visible.right = std::min(visible.right, shown.right);
    }
    if (!downFree) {
      visible.top = std::max(visible.top, shown.top);
      visible.bottom = std::min(visible.bottom, shown.bottom);
    }
  }
  if (!acrossFree) {
    visible.left = std::max(visible.left, LONG{0});
    visible.right = std::min(visible.right, LONG(client.cx));
  }
  if (!downFree) {
    visible.top = std::max(visible.top, LONG{0});
    visible.bottom = std::min(visible.bottom, LONG(client.cy));
  }
  *area = visible;
  return true;
}

// The control's name, or its class after the nearest named ancestor's name.
std::wstring CutControlLabel(const CControlUI* control) {
  if (!control) return L"<window>";
  if (!control->GetName().empty()) return control->GetName();
  std::wstring label = std::wstring(L"<") + control->GetClass() + L">";
  for (const CControlUI* up = control->GetParent(); up; up = up->GetParent()) {
    if (!up->GetName().empty()) return up->GetName() + L"/" + label;
  }
  return label;
}

std::wstring CutWindowClassOf(HWND hwnd) {
  wchar_t name[256] = {};
  GetClassNameW(hwnd, name, 256);
  return name;
}

// A text shortened in its middle (a path) whose control's tooltip holds it
// whole: the user reads it whole by pointing at it.
bool WholeInItsTooltip(const CControlUI* control, const vexgfx::DrawnText& drawn) {
  return drawn.ellipsizedInTheMiddle && control && !control->GetToolTip().empty() &&
         control->GetToolTip() == control->GetText() && detail::FromUtf8(drawn.text) == control->GetText();
}

// An edit box being edited shows the part of its text around the caret,
// scrolled, and the user moves the caret to see the rest: only the ink it
// lets through counts.
bool ScrollsItsText(const CControlUI* control) {
  return control && control->IsFocused() && const_cast<CControlUI*>(control)->GetInterface(L"Edit") != nullptr;
}

void AddCut(TextCut cut) {
  CutRecord& record = Cuts();
  const std::wstring key = cut.windowClass + L"\n" + cut.control + L"\n" + cut.text + L"\n" + cut.how;
  std::lock_guard lock(record.mutex);
  if (!record.seen.insert(key).second) return;
  record.cuts.push_back(std::move(cut));
}

}  // namespace

bool TextCutLog::Enabled() {
  CutLogState state = g_cutLogState.load();
  if (state == CutLogState::Unknown) {
    const char* value = std::getenv("VEXOR_TEXT_CUTS");
    state = value && std::strcmp(value, "1") == 0 ? CutLogState::On : CutLogState::Off;
    g_cutLogState.store(state);
  }
  return state == CutLogState::On;
}

void TextCutLog::Enable(bool on) {
  g_cutLogState.store(on ? CutLogState::On : CutLogState::Off);
  CutRecord& record = Cuts();
  std::lock_guard lock(record.mutex);
  record.cuts.clear();
  record.seen.clear();
}

std::vector<TextCut> TextCutLog::Take() {
  CutRecord& record = Cuts();
  std::lock_guard lock(record.mutex);
  std::vector<TextCut> cuts = std::move(record.cuts);
  record.cuts.clear();
  return cuts;
}

namespace detail {

PaintingControlScope::PaintingControlScope(CControlUI* control) : previous_(t_paintingControl) {
  t_paintingControl = control;
}

PaintingControlScope::~PaintingControlScope() { t_paintingControl = previous_; }

TextCutWatch::TextCutWatch(CPaintManagerUI& manager, vexgfx::DrawContext& dc)
    : manager_(manager), dc_(dc), on_(TextCutLog::Enabled()) {
  if (!on_) return;
  dc_.SetTextObserver([this](const vexgfx::DrawnText& drawn) { Observe(drawn); });
  previous_ = t_textCutWatch;
  t_textCutWatch = this;
}

void TextCutWatch::NoteOutOfSight(const CControlUI& container, CControlUI& child) {
  TextCutWatch* watch = t_textCutWatch;
  if (!watch || child.GetText().empty() || ScrollsItsChildren(&container)) return;
  for (const CControlUI* up = container.GetParent(); up; up = up->GetParent()) {
    if (ScrollsItsChildren(up)) return;
  }
  TextCut cut;
  cut.windowClass = CutWindowClassOf(watch->manager_.GetPaintWindow());
  cut.layout = watch->manager_.GetLayoutName();
  cut.control = CutControlLabel(&child);
  cut.controlClass = child.GetClass();
  cut.controlRect = child.GetPos();
  cut.box = child.GetPos();
  cut.text = child.GetText();
  cut.how = L"hidden";
  AddCut(std::move(cut));
}

TextCutWatch::~TextCutWatch() {
  if (!on_) return;
  t_textCutWatch = previous_;
  dc_.SetTextObserver(nullptr);
  for (size_t i = 0; i < drawn_.size(); ++i) {
    for (size_t j = i + 1; j < drawn_.size(); ++j) {
      const Drawn& a = drawn_[i];
      const Drawn& b = drawn_[j];
      if (a.control == b.control || IsAncestorOf(a.control, b.control) || IsAncestorOf(b.control, a.control)) {
        continue;
      }
      if (!InksMeet(a.ink, b.ink)) continue;
      TextCut cut;
      cut.windowClass = CutWindowClassOf(manager_.GetPaintWindow());
      cut.layout = manager_.GetLayoutName();
      cut.control = CutControlLabel(a.control);
      cut.controlClass = a.control ? a.control->GetClass() : L"";
      if (a.control) cut.controlRect = a.control->GetPos();
      cut.ink = a.ink;
      cut.text = a.text;
      cut.how = L"overlap";
      cut.with = CutControlLabel(b.control) + L": " + b.text;
      AddCut(std::move(cut));
    }
  }
}

void TextCutWatch::Observe(const vexgfx::DrawnText& drawn) {
  CControlUI* control = t_paintingControl;
  RECT ink = FromGfxRect(drawn.ink);
  const bool scrolled = ScrollsItsText(control);
  if (scrolled) {
    const RECT box = control->GetPos();
    if (!IntersectRect(&ink, &ink, &box)) ink = RECT{};
  }
  if (drawn.missingGlyphs > 0) Record(control, drawn, L"missing-glyph");
  if (drawn.ellipsized) {
    if (!WholeInItsTooltip(control, drawn)) Record(control, drawn, L"ellipsis");
  } else if (drawn.Cut() && !scrolled) {
    Record(control, drawn, L"overflow");
  }
  if (IsRectEmpty(&ink)) return;
  RECT visible{};
  if (control && VisibleArea(*control, manager_.GetClientSize(), &visible) && !InkInside(ink, visible)) {
    Record(control, drawn, L"clipped");
  }
  // Only the ink the paint's clip lets through can meet another text: a
  // row scrolled under its list's edge is not drawn over what lies beyond.
  const RECT clip = FromGfxRect(dc_.ClipRegion().Bounds());
  RECT shown{};
  if (!IntersectRect(&shown, &ink, &clip)) return;
  drawn_.push_back(Drawn{control, shown, FromUtf8(drawn.text)});
}

void TextCutWatch::Record(CControlUI* control, const vexgfx::DrawnText& drawn, const wchar_t* how) {
  TextCut cut;
  cut.windowClass = CutWindowClassOf(manager_.GetPaintWindow());
  cut.layout = manager_.GetLayoutName();
  cut.control = CutControlLabel(control);
  cut.controlClass = control ? control->GetClass() : L"";
  if (control) cut.controlRect = control->GetPos();
  cut.box = FromGfxRect(drawn.box);
  cut.ink = FromGfxRect(drawn.ink);
  cut.text = FromUtf8(drawn.text);
  cut.how = how;
  AddCut(std::move(cut));
}

}  // namespace detail
}  // namespace DirectUICore
