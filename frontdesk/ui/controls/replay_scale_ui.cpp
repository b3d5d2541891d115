/*
 * Draws a time ruler with its recorded spans around a centre time, and turns mouse input into
 * drags, zooms and seeks that are reported through the manager. The visible window is Span()
 * seconds, half on each side of centreTime_, and painting, hit testing and dragging all work from
 * that. Spans from the player are turned into pixel columns, which are both drawn and compared.
 * DoPaint keeps a finished picture and draws it anew when it was dropped or its key no longer
 * matches, then blits it.
 */
#include "ui/controls/replay_scale_ui.h"

#include <hublet/hublet.h>
#include <vexor/base/clock.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/surface.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "base/helpers/local_date.h"

namespace playback {
namespace {

constexpr vexgfx::Argb kScaleBackground = 0xFFF1F2F8;
constexpr vexgfx::Argb kScaleBottomLine = 0xFFFFFFFF;
constexpr vexgfx::Argb kScaleBoxSelected = 0xFFE7E8F0;
constexpr vexgfx::Argb kScaleText = 0xFF666666;
constexpr vexgfx::Argb kScaleLongTick = 0xFFCBCBCB;
constexpr vexgfx::Argb kScaleMidnightText = 0xFFEDA568;
constexpr vexgfx::Argb kScaleScheduled = 0xFFFFE8D2;
constexpr vexgfx::Argb kScaleMotion = 0xFFCCF5CC;
constexpr vexgfx::Argb kScalePlayLine = 0xFFF5912F;
constexpr vexgfx::Argb kScaleListening = 0xFFDCE0FA;
// While clipRecent_ is set, the last five minutes before the paint are left without record
// columns.
constexpr uint32_t kScaleClipSeconds = 300;
constexpr uint32_t kScaleHalfDay = 43200;
constexpr int kScaleLabelMargin = 30;
constexpr int kScaleMidnightWiden = 18;

struct ScaleLevelTicks {
  uint32_t longTick;
  uint32_t shortTick;  // 0: none
  int followEvery;     // SetPlayTime redraws on every n-th call
};

// Where there is a short period it divides the long one evenly, which PaintTicks relies on to meet
// the long ticks while stepping by the short. At level 2 a long tick comes every half hour and a
// short one every five minutes.
ScaleLevelTicks ScaleTicksOf(int level) {
  switch (level) {
    case 1: return {3600, 0, 12};
    case 2: return {1800, 300, 8};
    case 3: return {600, 60, 4};
    default: return {60, 10, 2};
  }
}

uint32_t ScaleFixedSpan(int level) {
  switch (level) {
    case 1: return 86400;
    case 2: return 14400;
    case 3: return 3600;
    // The deepest level has no fixed span; Span() takes it from the width of the scale.
    default: return 0;
  }
}

uint32_t ScaleNowSeconds() {
  return static_cast<uint32_t>(vexbase::Clock().WallTimeMs() / 1000);
}

// The day is cut in local time fields and converted back, so the result is the local midnight, not
// the one of UTC.
uint32_t ScaleTodayMidnight() {
  LocalSystemTime local;
  UnixTimeToLocalTime(ScaleNowSeconds(), &local);
  local.wHour = local.wMinute = local.wSecond = 0;
  return static_cast<uint32_t>(LocalTimeToUnixTime(local));
}

}  // namespace

// Holds what the finished picture depends on. Anything new that the painting reads must be added
// here, or an outdated picture would be taken for a current one.
struct CReplayScaleUI::ScaleLookKey {
  int width = 0;
  int height = 0;
  int boxWidth = 0;
  int zoom = 0;
  int windowNumber = 0;
  bool selected = false;
  bool withFonts = false;
  uint32_t centre = 0;
  std::vector<ScaleColumn> columns;
  bool operator==(const ScaleLookKey&) const = default;
};

// Clearing valid forces a new drawing but keeps the surface, which is used again if its size still
// fits.
struct CReplayScaleUI::ScaleLook {
  ScaleLookKey key;
  vexgfx::Surface surface{0, 0};
  bool valid = false;
};

CReplayScaleUI::CReplayScaleUI() : look_(std::make_unique<ScaleLook>()), centreTime_(ScaleTodayMidnight()) {}

CReplayScaleUI::~CReplayScaleUI() = default;

void CReplayScaleUI::DropLook() { look_->valid = false; }

// No repaint is asked for here; the new centre shows at the next paint.
void CReplayScaleUI::SetCentreTime(uint32_t t) {
  centreTime_ = t;
  DropLook();
}

void* CReplayScaleUI::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"ReplayScale") == 0) return this;
  return CContainerUI::GetInterface(name);
}

void CReplayScaleUI::SetPos(RECT rc, bool needInvalidate) {
  DropLook();
  Invalidate();
  CContainerUI::SetPos(rc, needInvalidate);
}

// Nothing is dropped here: if the new device's records look different, their columns change the
// key at the next paint.
void CReplayScaleUI::SetDeviceSn(const std::string& serial) {
  prevDeviceSn_ = deviceSn_;
  deviceSn_ = serial;
}

bool CReplayScaleUI::SetZoomLevel(int level) {
  // A level out of range changes nothing and asks for no redraw.
  if (level < kMinZoom || level > kMaxZoom) return false;
  zoomLevel_ = level;
  ResetDC();
  return true;
}

// Zero stands for today's local midnight; the time really used is returned.
uint32_t CReplayScaleUI::SetDayTime(uint32_t t) {
  SetCentreTime(t != 0 ? t : ScaleTodayMidnight());
  return centreTime_;
}

// The index box takes the left part of the control; a control narrower than the box has a scale of
// width 0, which callers must test before dividing.
int CReplayScaleUI::ScaleWidth() const { return std::max(0, GetWidth() - boxWidth_); }

uint32_t CReplayScaleUI::Span() const {
  // At the deepest level one pixel is one second, so a scale 900 pixels wide shows 900 seconds.
  return zoomLevel_ == kMaxZoom ? static_cast<uint32_t>(ScaleWidth()) : ScaleFixedSpan(zoomLevel_);
}

uint32_t CReplayScaleUI::WindowStart() const { return centreTime_ - Span() / 2; }

uint32_t CReplayScaleUI::WindowEnd() const { return centreTime_ + Span() / 2; }

uint32_t CReplayScaleUI::TimeAtX(int x) const {
  const int width = ScaleWidth();
  const uint32_t span = Span();
  if (width <= 0 || span == 0) return centreTime_;
  // Positions outside the scale count as its nearer end. At level 2 on a scale of 720 pixels each
  // pixel is 20 seconds, so offset 180 is 3600 seconds after the window's start.
  const int offset = std::clamp(x - rcItem_.left - boxWidth_, 0, width);
  return centreTime_ - span / 2 + static_cast<uint32_t>((uint64_t(span) * uint64_t(offset)) / uint64_t(width));
}

int CReplayScaleUI::XOfTime(uint32_t t) const {
  const uint32_t span = Span();
  // The difference is unsigned, so t must not lie before the window's start; PaintTicks keeps to
  // this by starting at the first tick inside.
  const uint64_t offset = t - WindowStart();
  const uint64_t scaled = span == 0 ? 0 : offset * uint64_t(ScaleWidth()) / span;
  return rcItem_.left + boxWidth_ + static_cast<int>(scaled);
}

void CReplayScaleUI::ResetDC() {
  ++redraws_;
  DropLook();
  Invalidate();
}

bool CReplayScaleUI::SetPlayTime(uint32_t t) {
  // Playback must not move the ruler while the user is dragging it.
  if (!followPlay_ || dragging_) return false;
  ++redrawCounter_;
  centreTime_ = t;
  // The centre follows each call but the picture does not: at level 3 three calls return false,
  // and the fourth redraws and returns true.
  if (redrawCounter_ % ScaleTicksOf(zoomLevel_).followEvery != 0) return false;
  redrawCounter_ = 0;
  ResetDC();
  return true;
}

bool CReplayScaleUI::HasRecords() const {
  const bool cloudShown = sourceMode_ == kSourceAll || sourceMode_ == kSourceCloud;
  const bool deviceShown = sourceMode_ == kSourceAll || sourceMode_ == kSourceDevice;
  // Third-party records have no display mode of their own here; they appear together with the
  // device's.
  return (cloudState_ > 0 && cloudShown) || (deviceState_ > 0 && deviceShown) || (thirdState_ > 0 && deviceShown);
}

bool CReplayScaleUI::LoadSegments(RecordSegmentInfo* out) const {
  HubletQzSdk* player = GetQzSdkPtr();
  // Without a serial or a player the output is left untouched, so callers have to check the result
  // before using it.
  return !deviceSn_.empty() && player && player->GetRecordSegments(deviceSn_, out);
}

void CReplayScaleUI::DrawRecords(uint32_t span, uint32_t windowStart, uint32_t windowEnd, const vexgfx::Rect& rect,
                                 vexgfx::DrawContext& dc) {
  // Listening spans are painted second and cover the record colours where both overlap.
  // RecordColumns appends in the same order, so the key reflects what is on top.
  DrawRecordSegments(span, windowStart, windowEnd, rect, dc);
  DrawTymbrRecords(span, windowStart, windowEnd, rect, dc);
}

void CReplayScaleUI::DrawRecordSegments(uint32_t span, uint32_t windowStart, uint32_t windowEnd,
                                        const vexgfx::Rect& rect, vexgfx::DrawContext& dc) {
  std::vector<ScaleColumn> columns;
  AppendRecordColumns(span, windowStart, windowEnd, rect.right - rect.left, &columns);
  // Columns are counted from the left edge of the rectangle, and its top pixel row stays
  // background.
  for (const ScaleColumn& column : columns)
    dc.FillRect(vexgfx::Rect{rect.left + column.left, rect.top + 1, rect.left + column.right, rect.bottom},
                column.colour);
}

void CReplayScaleUI::AppendRecordColumns(uint32_t span, uint32_t windowStart, uint32_t windowEnd, int width,
                                         std::vector<ScaleColumn>* out) const {
  RecordSegmentInfo info;
  if (!LoadSegments(&info)) return;
  const bool cloudShown = sourceMode_ == kSourceAll || sourceMode_ == kSourceCloud;
  const bool deviceShown = sourceMode_ == kSourceAll || sourceMode_ == kSourceDevice;
  if (cloudState_ > 0 && cloudShown)
    AppendSegmentColumns(info.cloudSpans, paintClip_, span, windowStart, windowEnd, width, kScaleScheduled, out);
  if (deviceState_ > 0 && deviceShown)
    AppendSegmentColumns(info.deviceSpans, paintClip_, span, windowStart, windowEnd, width, kScaleScheduled, out);
  if (thirdState_ > 0 && deviceShown)
    AppendSegmentColumns(info.recorderSpans, paintClip_, span, windowStart, windowEnd, width, kScaleMotion, out);
}

void CReplayScaleUI::DrawTymbrRecords(uint32_t span, uint32_t windowStart, uint32_t windowEnd,
                                      const vexgfx::Rect& rect, vexgfx::DrawContext& dc) {
  DrawSegmentList(ListeningSegments(), paintClip_, span, windowStart, windowEnd, dc, kScaleListening, rect);
}

void CReplayScaleUI::DrawSegmentList(const std::vector<TimeSegment>& list, uint32_t clipTime, uint32_t span,
                                     uint32_t windowStart, uint32_t windowEnd, vexgfx::DrawContext& dc,
                                     vexgfx::Argb color, const vexgfx::Rect& rect) {
  std::vector<ScaleColumn> columns;
  AppendSegmentColumns(list, clipTime, span, windowStart, windowEnd, rect.right - rect.left, color, &columns);
  for (const ScaleColumn& column : columns)
    dc.FillRect(vexgfx::Rect{rect.left + column.left, rect.top + 1, rect.left + column.right, rect.bottom}, color);
}

// Turns time spans into pixel columns relative to the scale's left edge: each is cut to the recent
// limit and to the window, then converted. Columns are appended, so a caller can gather several
// lists in drawing order.
void CReplayScaleUI::AppendSegmentColumns(const std::vector<TimeSegment>& list, uint32_t clipTime, uint32_t span,
                                          uint32_t windowStart, uint32_t windowEnd, int width,
                                          vexgfx::Argb colour, std::vector<ScaleColumn>* out) const {
  const uint64_t w = static_cast<uint64_t>(std::max(0, width));
  if (w == 0 || span == 0) return;
  for (const TimeSegment& segment : list) {
    uint32_t s = segment.start, e = segment.end;
    // With a limit of 1000, a span 900 to 1200 is shortened to 900 to 1000, and one from 1100 to
    // 1200 is left out.
    if (clipRecent_ && s > clipTime) continue;
    if ((s < windowStart && e < windowStart) || (s > windowEnd && e > windowEnd)) continue;
    if (clipRecent_ && e > clipTime) e = clipTime;
    s = std::clamp(s, windowStart, windowEnd);
    e = std::clamp(e, windowStart, windowEnd);
    // Drops spans that are empty, reversed or reduced to nothing by the cuts above; the unsigned
    // subtraction e - s below depends on it.
    if (s >= e) continue;
    uint64_t left = 0, right = 0;
    if (zoomLevel_ == kMaxZoom) {
      left = static_cast<uint64_t>(double(w) * double(s - windowStart) / double(span));
      right = static_cast<uint64_t>(double(w) * double(e - windowStart) / double(span));
    } else {
      // Whole pixel columns counted from a multiple of the seconds per
      // pixel; a scale wider than its span still steps by one second.
      const uint32_t perPixel = std::max<uint64_t>(1, ScaleFixedSpan(zoomLevel_) / w);
      // Counting from a rounded start keeps a column in place while the window moves by less than
      // a pixel. At level 2 and 720 pixels a pixel is 20 seconds: a window from 10010 counts from
      // 10000, so a span 10110 to 10210 starts at column 5 and ends before 11. The added 1 keeps
      // spans shorter than a pixel visible.
      const uint32_t base = (windowStart / perPixel) * perPixel;
      left = (uint64_t(s - base) * w) / span;
      right = left + (uint64_t(e - s) * w) / span + 1;
    }
    if (right == left) right = left + 1;
    out->push_back(ScaleColumn{static_cast<int32_t>(left), static_cast<int32_t>(right), colour});
  }
}

std::vector<CReplayScaleUI::ScaleColumn> CReplayScaleUI::RecordColumns() {
  std::vector<ScaleColumn> columns;
  // PaintRecordLayer makes the same test, so without shown records the listening spans are absent
  // from both key and picture.
  if (!HasRecords()) return columns;
  const uint32_t span = Span(), start = WindowStart(), end = WindowEnd();
  const int width = ScaleWidth();
  AppendRecordColumns(span, start, end, width, &columns);
  AppendSegmentColumns(ListeningSegments(), paintClip_, span, start, end, width, kScaleListening, &columns);
  return columns;
}

bool CReplayScaleUI::ExaminesCloud(int sourceType) const {
  return (sourceType == kSourceAll || sourceType == kSourceCloud) && cloudState_ > 0;
}

bool CReplayScaleUI::ExaminesDevice(int sourceType) const {
  return (sourceType == kSourceAll || sourceType == kSourceDevice) && deviceState_ > 0;
}

bool CReplayScaleUI::ExaminesThird(int sourceType) const {
  // The type is the caller's filter and is independent of the displayed mode. Third-party records
  // answer to the device filter as well as to their own.
  return (sourceType == kSourceAll || sourceType == kSourceDevice || sourceType == kSourceThird) && thirdState_ > 0;
}

void CReplayScaleUI::GetSegmentInfo(bool* hasCloud, bool* hasDevice, bool* hasThird) const {
  RecordSegmentInfo info;
  // On failure the flags keep their former values, so the caller should set them beforehand. A
  // null pointer means that answer is not wanted.
  if (!LoadSegments(&info)) return;
  if (hasCloud) *hasCloud = !info.cloudSpans.empty();
  if (hasDevice) *hasDevice = !info.deviceSpans.empty();
  if (hasThird) *hasThird = !info.recorderSpans.empty();
}

bool CReplayScaleUI::IsTimeInRecord(uint32_t t, int sourceType) const {
  RecordSegmentInfo info;
  if (!LoadSegments(&info)) return false;
  auto contains = [t](const std::vector<TimeSegment>& list) {
    // Both ends belong to the segment.
    return std::any_of(list.begin(), list.end(), [t](const TimeSegment& s) { return s.start <= t && t <= s.end; });
  };
  return (ExaminesCloud(sourceType) && contains(info.cloudSpans)) ||
         (ExaminesDevice(sourceType) && contains(info.deviceSpans)) ||
         (ExaminesThird(sourceType) && contains(info.recorderSpans));
}

// Returns t itself if an examined segment contains it, otherwise the nearest later start, and 0 if
// there is none. With segments 100 to 200, 400 to 500 and 300 to 350, a t of 250 first finds 400
// and then the nearer 300, so the lists need no order. Either answer is still subject to the
// half-day limit.
uint32_t CReplayScaleUI::FindPlayableTime(uint32_t t, int sourceType) const {
  RecordSegmentInfo info;
  if (!LoadSegments(&info)) return 0;
  const std::vector<TimeSegment>* lists[3] = {
      ExaminesCloud(sourceType) ? &info.cloudSpans : nullptr,
      ExaminesDevice(sourceType) ? &info.deviceSpans : nullptr,
      ExaminesThird(sourceType) ? &info.recorderSpans : nullptr};
  uint32_t next = 0;
  for (const std::vector<TimeSegment>* list : lists) {
    if (!list) continue;
    for (const TimeSegment& segment : *list) {
      if (segment.start <= t && t <= segment.end) return WithinHalfDay(t);
      if (segment.start > t && (next == 0 || segment.start < next)) next = segment.start;
    }
  }
  return WithinHalfDay(next);
}

bool CReplayScaleUI::InScaleArea(POINT p) const {
  // The index box is not part of the scale, and the right and bottom edges are exclusive.
  return p.x >= rcItem_.left + boxWidth_ && p.x < rcItem_.right && p.y >= rcItem_.top && p.y < rcItem_.bottom;
}

void CReplayScaleUI::Send(LPCWSTR type, WPARAM wParam, LPARAM lParam, POINT mouse) {
  if (!manager_) return;
  DirectUICore::TNotifyUI msg;
  msg.type = type;
  msg.sender = this;
  msg.mouse = mouse;
  msg.wParam = wParam;
  msg.lParam = lParam;
  manager_->SendNotify(msg, true);
}

void CReplayScaleUI::DragTo(POINT p) {
  const int width = ScaleWidth();
  if (width > 0) {
    // Moving right brings earlier times to the middle, so the step is signed: at level 2 on 720
    // pixels, 10 pixels to the right take 200 seconds off the centre.
    const int64_t moved = int64_t(lastPoint_.x - p.x) * int64_t(Span()) / width;
    centreTime_ = static_cast<uint32_t>(int64_t(centreTime_) + moved);
  }
  // Each step is measured from the previous one, not from the press point.
  lastPoint_ = p;
  ResetDC();
  Send(L"scale_timechangedmove", centreTime_, windowNumber_ & 0xFFFF, p);
}

bool CReplayScaleUI::WheelZoom(const DirectUICore::TEventUI& event) {
  dragging_ = false;
  if (!InScaleArea(event.mouse)) return false;
  // The wheel distance is the signed high word; without the cast to short a turn towards the user
  // would read as positive.
  const bool away = static_cast<short>(HIWORD(event.wParam)) > 0;
  const int level = zoomLevel_ + (away ? 1 : -1);
  if (level >= kMinZoom && level <= kMaxZoom) {
    SetZoomLevel(level);
    Send(L"scale_scalezoom", static_cast<WPARAM>(level), 0, event.mouse);
  }
  // A turn over the scale counts as handled even at the first or last level, so DoEvent does not
  // pass it to the container.
  return true;
}

void CReplayScaleUI::DoEvent(DirectUICore::TEventUI& event) {
  const POINT p = event.mouse;
  const LPARAM number = windowNumber_ & 0xFFFF;
  switch (event.type) {
    case DirectUICore::UIEVENT_MOUSEENTER:
      SetFocus();
      break;
    case DirectUICore::UIEVENT_BUTTONDOWN:
      // A press in the index box starts no drag.
      dragging_ = InScaleArea(p);
      pressPoint_ = lastPoint_ = p;
      break;
    case DirectUICore::UIEVENT_BUTTONUP:
      if (dragging_) {
        dragging_ = false;
        // A release exactly where the button went down is a click, not a change of time, and
        // reports nothing.
        if (p.x != pressPoint_.x || p.y != pressPoint_.y)
          Send(L"scale_timechangedfinish", centreTime_, number, p);
      }
      break;
    case DirectUICore::UIEVENT_MOUSEMOVE:
      if (dragging_) {
        // Back at the press point: no step, no tip.
        if (p.x == pressPoint_.x && p.y == pressPoint_.y) break;
        DragTo(p);
      }
      if (InScaleArea(p)) Send(L"scale_timetipshow", TimeAtX(p.x), number, p);
      else Send(L"scale_timetiphide", 0, 0, p);
      break;
    case DirectUICore::UIEVENT_MOUSELEAVE:
      // A drag survives leaving the control as long as the left button is held.
      if (!(event.keyState & MK_LBUTTON)) dragging_ = false;
      Send(L"scale_timetiphide", 0, 0, p);
      break;
    case DirectUICore::UIEVENT_DBLCLICK:
      dragging_ = false;
      // TimeAtX limits the position, so a double click in the index box seeks to the start of the
      // window.
      Send(L"scale_dbclick_seek", TimeAtX(p.x), number, p);
      break;
    case DirectUICore::UIEVENT_SCROLLWHEEL:
      if (WheelZoom(event)) return;
      break;
    default:
      break;
  }
  CContainerUI::DoEvent(event);
}

uint32_t CReplayScaleUI::WithinHalfDay(uint32_t t) const {
  // The sum is taken in 64 bits so that it cannot wrap. Just the later side is limited: times
  // before the centre pass unchanged, and so does 0 for nothing found.
  return uint64_t(t) > uint64_t(centreTime_) + kScaleHalfDay ? 0 : t;
}

void CReplayScaleUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  RECT meet{};
  if (!IntersectRect(&meet, &paint, &rcItem_)) return;
  if (manager_) CControlUI::DoPaint(dc, paint);
  if (GetWidth() <= 0 || GetHeight() <= 0) return;
  // Set before the key is built, so that the compared columns and the drawn ones use the same
  // limit.
  paintClip_ = ScaleNowSeconds() - kScaleClipSeconds;
  // The layer keeps the centre of its last redraw while play is followed.
  ScaleLookKey key = LookKeyAt(look_->valid ? look_->key.centre : centreTime_);
  // The first key uses the kept picture's centre, so a few seconds of followed play alone cause no
  // redraw. When something else differs, the key is taken again at the present centre, because
  // DrawLook paints there and stores the key it is given.
  if (!look_->valid || !ReusesLayer() || !(key == look_->key)) {
    if (key.centre != centreTime_) key = LookKeyAt(centreTime_);
    DrawLook(key);
  }
  if (!look_->valid) return;
  dc.Save();
  dc.IntersectClip(vexgfx::Rect{meet.left, meet.top, meet.right, meet.bottom});
  dc.BitBlt(vexgfx::Point{rcItem_.left, rcItem_.top}, look_->key.width, look_->key.height, look_->surface,
            vexgfx::Point{0, 0}, vexgfx::BlitOp::Copy);
  dc.Restore();
}

CReplayScaleUI::ScaleLookKey CReplayScaleUI::LookKeyAt(uint32_t centre) {
  const uint32_t followed = centreTime_;
  // The window helpers read centreTime_, so it is exchanged for the asked centre while the columns
  // are computed and must be restored before returning.
  centreTime_ = centre;
  ScaleLookKey key;
  key.width = GetWidth();
  key.height = GetHeight();
  key.boxWidth = boxWidth_;
  key.zoom = zoomLevel_;
  key.windowNumber = windowNumber_;
  key.selected = selected_;
  key.withFonts = manager_ != nullptr;
  key.centre = centre;
  if (ScaleWidth() > 0) key.columns = RecordColumns();
  centreTime_ = followed;
  return key;
}

void CReplayScaleUI::DrawLook(const ScaleLookKey& key) {
  // Cleared first, so that a failed surface leaves no half-made picture marked as usable.
  look_->valid = false;
  if (look_->surface.Width() != key.width || look_->surface.Height() != key.height)
    look_->surface = vexgfx::Surface(key.width, key.height);
  if (!look_->surface.IsValid()) return;
  // The look is drawn at the layer's origin.
  const RECT placed = rcItem_;
  // The paint helpers take their geometry from rcItem_, so it is moved to the origin for the
  // drawing. It must be put back on every way out, or hit tests would work with the wrong place.
  rcItem_ = RECT{0, 0, key.width, key.height};
  vexgfx::DrawContext layer(look_->surface);
  PaintFrame(layer);
  PaintIndexBox(layer);
  if (ScaleWidth() > 0) {
    PaintRecordLayer(layer);
    // The ticks are painted first, as the argument, because the play line needs to know which
    // label it would cross.
    PaintPlayLine(layer, PaintTicks(layer));
  }
  rcItem_ = placed;
  look_->key = key;
  look_->valid = true;
}

void CReplayScaleUI::PaintFrame(vexgfx::DrawContext& dc) {
  dc.FillRect(vexgfx::Rect{rcItem_.left, rcItem_.top, rcItem_.right, rcItem_.bottom}, kScaleBackground);
  dc.FillRect(vexgfx::Rect{rcItem_.left, rcItem_.bottom - 1, rcItem_.right, rcItem_.bottom}, kScaleBottomLine);
}

void CReplayScaleUI::PaintIndexBox(vexgfx::DrawContext& dc) {
  // The box covers pixels 2 to 22, so a narrower index column gets none.
  if (boxWidth_ < 24) return;
  vexgfx::Rect box{rcItem_.left + 2, rcItem_.top, rcItem_.left + 22, rcItem_.bottom - 1};
  dc.FillRect(box, selected_ ? kScaleBoxSelected : kScaleBackground);
  if (!manager_) return;
  char number[8];
  // The remainder keeps the number to two digits, which fits the buffer.
  std::snprintf(number, sizeof(number), "%d", windowNumber_ % 100);
  dc.DrawText(number, box, vexgfx::DT_CENTER | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE, manager_->GetFont(2),
              kScaleText);
}

void CReplayScaleUI::PaintRecordLayer(vexgfx::DrawContext& dc) {
  if (!HasRecords()) return;
  const int width = ScaleWidth();
  const int height = GetHeight();
  // The last row belongs to the bottom line; a control one pixel high would leave the layer no
  // rows.
  if (height <= 1) return;
  vexgfx::Surface layer(width, height);
  if (!layer.IsValid()) return;
  vexgfx::DrawContext layerDc(layer);
  const vexgfx::Rect rect{0, 0, width, height - 1};
  layerDc.FillRect(rect, kScaleBackground);
  // Columns are counted from 0 here, and the layer's edges cut off whatever would run into the
  // index box or past the scale.
  DrawRecords(Span(), WindowStart(), WindowEnd(), rect, layerDc);
  dc.BitBlt(vexgfx::Point{rcItem_.left + boxWidth_, rcItem_.top}, width, height - 1, layer, vexgfx::Point{0, 0},
            vexgfx::BlitOp::Copy);
}

int CReplayScaleUI::MiddleX() const { return rcItem_.left + boxWidth_ + ScaleWidth() / 2; }

void CReplayScaleUI::PaintPlayLine(vexgfx::DrawContext& dc, const vexgfx::Rect& crossedLabel) {
  const int middle = MiddleX();
  const int bottom = rcItem_.bottom - 1;
  // An empty rectangle means that no label is in the way. Otherwise the line is drawn in two
  // parts, above and below the label, so its text stays readable.
  if (crossedLabel.IsEmpty()) {
    dc.FillRect(vexgfx::Rect{middle, rcItem_.top, middle + 1, bottom}, kScalePlayLine);
    return;
  }
  dc.FillRect(vexgfx::Rect{middle, rcItem_.top, middle + 1, crossedLabel.top}, kScalePlayLine);
  dc.FillRect(vexgfx::Rect{middle, crossedLabel.bottom, middle + 1, bottom}, kScalePlayLine);
}

vexgfx::Rect CReplayScaleUI::PaintTicks(vexgfx::DrawContext& dc) {
  const ScaleLevelTicks ticks = ScaleTicksOf(zoomLevel_);
  const vexgfx::Argb shortColour = zoomLevel_ == kMaxZoom ? kScaleLongTick : kScaleText;
  const uint64_t start = WindowStart();
  // At the widest level a tick exactly on the window's end is visited too; 64 bits keep the added
  // second from wrapping.
  const uint64_t end = uint64_t(WindowEnd()) + (zoomLevel_ == kMinZoom ? 1 : 0);
  // Only tick times are visited: the first multiple of the shorter period.
  const uint32_t step = ticks.shortTick ? ticks.shortTick : ticks.longTick;
  const int middle = MiddleX();
  vexgfx::Rect crossed{};
  // The start is rounded up to a multiple of the step: 10010 with a step of 300 begins at 10200.
  for (uint64_t t = (start + step - 1) / step * step; t < end; t += step) {
    const int x = XOfTime(static_cast<uint32_t>(t));
    if (t % ticks.longTick == 0) {
      dc.FillRect(vexgfx::Rect{x, rcItem_.bottom - 8, x + 1, rcItem_.bottom - 1}, kScaleLongTick);
      const vexgfx::Rect label = PaintLabel(dc, static_cast<uint32_t>(t), x);
      // Remembers the label that covers the middle column, for the play line.
      if (!label.IsEmpty() && label.left <= middle && middle < label.right) crossed = label;
    } else {
      dc.FillRect(vexgfx::Rect{x, rcItem_.bottom - 4, x + 1, rcItem_.bottom - 1}, shortColour);
    }
  }
  return crossed;
}

// Returns the rectangle of the label it drew, or an empty one if it left the label out, which the
// caller reads as nothing to avoid.
vexgfx::Rect CReplayScaleUI::PaintLabel(vexgfx::DrawContext& dc, uint32_t t, int x) {
  LocalSystemTime local;
  UnixTimeToLocalTime(t, &local);
  // At the widest level just the even local hours are labelled, to leave room between them.
  if (zoomLevel_ == kMinZoom && local.wHour % 2 != 0) return {};
  vexgfx::Rect label{x - 16, 0, x + 16, rcItem_.bottom - 8 - 1};
  // The label ends one pixel above the long tick: with a bottom of 40 the tick starts at 32 and
  // the label covers 21 to 31.
  label.top = label.bottom - 10;
  // Measured from the control's edge, index box included, and before a midnight label is widened,
  // so a date may begin up to 18 pixels further left.
  if (label.left < rcItem_.left + kScaleLabelMargin || !manager_) return {};
  char text[16];
  vexgfx::Argb colour = kScaleText;
  if (local.wHour == 0 && local.wMinute == 0 && local.wSecond == 0) {
    // Midnight shows month and day in place of the hour, in a label widened from 32 to 68 pixels.
    label.left -= kScaleMidnightWiden;
    label.right += kScaleMidnightWiden;
    std::snprintf(text, sizeof(text), "%.2d-%.2d", local.wMonth, local.wDay);
    colour = kScaleMidnightText;
  } else {
    std::snprintf(text, sizeof(text), "%.2d:%.2d", local.wHour, local.wMinute);
  }
  // A label the right edge would cut is left out, as one too near the left.
  const vexgfx::Font font = manager_->GetFont(5);
  const vexgfx::Rect extent = vexgfx::MeasureText(text, label, vexgfx::DT_SINGLELINE, font);
  // The text is centred, so its right end is the label's middle plus half the text's width: a
  // label 84 to 116 with a text 28 wide gives 114. The test uses the text, not the label, which
  // may itself reach past the edge.
  const int textRight = (label.left + label.right + (extent.right - extent.left) + 1) / 2;
  if (textRight > rcItem_.right) return {};
  dc.DrawText(text, label, vexgfx::DT_CENTER | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE, font, colour);
  return label;
}

}  // namespace playback
