/*
 * Lets the user draw marks over a picture in a modal window and writes them into its file. A mouse
 * gesture runs from OnButtonDown through OnMouseMove to OnButtonUp and ends as a CShape in
 * shapes_, while typed text becomes one in CommitText. lastVisible_ is the index of the newest
 * mark not undone, and undo, redo, adding and saving all go by it. Marks are kept in window
 * coordinates: PaintMarks draws them straight over the toolkit's picture, and WriteMarkedPicture
 * scales them to the picture's own pixels.
 */
#include "video/snapshots/pic_mark_dlg.h"

#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/pixel_buffer.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <optional>

#include "base/notify_boxes.h"
#include "ui/controls/input_edit.h"
#include "ui/lang_text.h"
#include "ui/controls/marking_shapes.h"

namespace {

constexpr vexgfx::Argb kMarkPenRed = 0xFFFF0000;
constexpr double kMarkPenWidth = 2;
constexpr DWORD kMarkToolIdleBorder = 0xFF262626;
constexpr DWORD kMarkToolSelectedBorder = 0xFFF3F3F3;
constexpr int kMarkDialogWidth = 1026;
constexpr int kMarkDialogHeight = 638;
constexpr LONG kMarkTextBoxWidth = 50;
constexpr LONG kMarkTextBoxHeight = 16;
constexpr size_t kMarkTextLineMax = 1023;
// The index is the tool number: OnTool passes it to SelectTool, and toolButtons_ is filled in the
// same order. A new tool needs the same place here as its constant.
constexpr const wchar_t* kMarkToolButtonNames[CPicMarkDlg::kToolCount] = {L"BtnEllipse", L"BtnRectangle", L"BtnArrow",
                                                                      L"BtnText",    L"BtnCurve",     L"BtnMosaic"};

// The macros keep the sign. While the mouse is captured it can be left of or above the window, and
// -10 read as an unsigned word would be 65526.
POINT MarkPointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

bool SameMarkPoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

// Cuts blanks at both ends, line breaks included: " ab " gives "ab". For blank text the forward
// search ends behind the backward one, and the result is empty.
std::wstring TrimMarkText(const std::wstring& text) {
  const auto blank = [](wchar_t ch) { return std::iswspace(static_cast<wint_t>(ch)) != 0; };
  const auto first = std::find_if_not(text.begin(), text.end(), blank);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  return first < last ? std::wstring(first, last) : std::wstring();
}

// Judges by the extension in any case, so "a.PNG" is written as PNG; everything else, a name
// without a dot included, is written as JPEG.
vexgfx::ImageFormat MarkFormatOf(const std::wstring& path) {
  const size_t dot = path.rfind(L'.');
  std::wstring extension = dot == std::wstring::npos ? L"" : path.substr(dot + 1);
  for (wchar_t& ch : extension) ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
  return extension == L"png" ? vexgfx::ImageFormat::Png : vexgfx::ImageFormat::Jpeg;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CPicMarkDlg, CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnEllipse", OnTool)
UI_ON_NOTIFY(L"click", L"BtnRectangle", OnTool)
UI_ON_NOTIFY(L"click", L"BtnArrow", OnTool)
UI_ON_NOTIFY(L"click", L"BtnText", OnTool)
UI_ON_NOTIFY(L"click", L"BtnCurve", OnTool)
UI_ON_NOTIFY(L"click", L"BtnMosaic", OnTool)
UI_ON_NOTIFY(L"click", L"BtnUndo", OnUndo)
UI_ON_NOTIFY(L"click", L"BtnReUndo", OnRedo)
UI_ON_NOTIFY(L"click", L"BtnSave", OnSave)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
UI_ON_MESSAGE(WM_LBUTTONDOWN, OnButtonDown)
UI_ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
UI_ON_MESSAGE(WM_LBUTTONUP, OnButtonUp)
UI_END_EVENT_TABLE()

CPicMarkDlg::CPicMarkDlg() : CAppWindow(L"PIC_MARK_DLG.xml", 255, false) {}

CPicMarkDlg::~CPicMarkDlg() {
  // The box is a child window and may already have gone with its parent, hence the IsWindow test.
  if (textBox_ && IsWindow(textBox_->GetHWND())) DestroyWindow(textBox_->GetHWND());
}

void CPicMarkDlg::Init() {
  pic_ = FindControl(L"Pic");
  for (int32_t tool = 0; tool < kToolCount; ++tool) {
    toolButtons_[tool] = dynamic_cast<DirectUICore::CButtonUI*>(FindControl(kMarkToolButtonNames[tool]));
  }
  // One text box serves the whole dialog: it is created hidden here, and OpenTextBox and
  // CommitText move, show, hide and empty it.
  textBox_ = std::make_unique<CInputEdit>();
  textBox_->Create(hwnd_, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_WANTRETURN | ES_AUTOVSCROLL | ES_MULTILINE, 0,
                   10, 10, 100, 100);
  textBox_->SetPaintManager(&GetPaintManager());
  const vexgfx::Font font = GetPaintManager().GetDefaultFont();
  textBox_->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(&font), 0);
  ::ShowWindow(textBox_->GetHWND(), SW_HIDE);
}

void CPicMarkDlg::SetPicture(const std::wstring& path) {
  path_ = path;
  std::optional<vexgfx::Picture> picture = vexgfx::Picture::FromFile(vexbase::WideToUtf8(path));
  // This decoded copy is what saving draws on; the control below shows the picture by itself. It
  // stays null for an unreadable file, and WriteMarkedPicture then fails.
  picture_ = picture ? std::make_unique<vexgfx::Picture>(std::move(*picture)) : nullptr;
  if (pic_) {
    // The image cache may still hold an earlier state of the same file.
    GetPaintManager().RemoveImage(path);
    pic_->SetBkImage(L"file='" + path + L"'");
  }
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  // The dialog shrinks to the work area of its monitor: on one of 1024 by 600 it gets 1024 by 600
  // instead of 1026 by 638.
  const int width = std::min<int>(kMarkDialogWidth, monitor.rcWork.right - monitor.rcWork.left);
  const int height = std::min<int>(kMarkDialogHeight, monitor.rcWork.bottom - monitor.rcWork.top);
  ResizeClient(width, height);
}

RECT CPicMarkDlg::PictureArea() {
  if (!pic_) return RECT{};
  // The layout is brought up to date first, so that the position is right after a resize as well.
  // Without a picture control the area is empty, no press falls inside it and no gesture starts.
  GetPaintManager().UpdateLayout();
  return pic_->GetPos();
}

void CPicMarkDlg::OnTool(DirectUICore::TNotifyUI& msg) {
  for (int32_t tool = 0; tool < kToolCount; ++tool) {
    if (msg.sender && msg.sender->GetName() == kMarkToolButtonNames[tool]) SelectTool(tool);
  }
}

void CPicMarkDlg::SelectTool(int32_t tool) {
  // A negative tool_ means that no tool was chosen yet, so there is no button to set back.
  if (tool_ >= 0 && toolButtons_[tool_]) toolButtons_[tool_]->SetBorderColor(kMarkToolIdleBorder);
  tool_ = tool;
  if (toolButtons_[tool_]) toolButtons_[tool_]->SetBorderColor(kMarkToolSelectedBorder);
}

void CPicMarkDlg::AddShape(std::unique_ptr<CShape> shape) {
  // A new mark drops the undone ones for good: with 5 marks and 2 undone lastVisible_ is 2, the
  // list is cut to 3, and the new mark becomes index 3. Redo then has nothing left to bring back.
  shapes_.resize(static_cast<size_t>(lastVisible_ + 1));
  shapes_.push_back(std::move(shape));
  lastVisible_ = static_cast<int32_t>(shapes_.size()) - 1;
  InvalidatePicture();
}

void CPicMarkDlg::InvalidatePicture() {
  const RECT area = PictureArea();
  InvalidateRect(hwnd_, &area, FALSE);
}

void CPicMarkDlg::OnUndo(DirectUICore::TNotifyUI&) {
  if (lastVisible_ < 0) return;
  // The mark is only hidden and stays in shapes_ behind lastVisible_, where OnRedo finds it.
  shapes_[static_cast<size_t>(lastVisible_)]->visible = false;
  --lastVisible_;
  InvalidatePicture();
}

void CPicMarkDlg::OnRedo(DirectUICore::TNotifyUI&) {
  // There is nothing to redo when the newest visible mark is also the last in the list.
  if (shapes_.empty() || lastVisible_ + 1 >= static_cast<int32_t>(shapes_.size())) return;
  ++lastVisible_;
  shapes_[static_cast<size_t>(lastVisible_)]->visible = true;
  InvalidatePicture();
}

void CPicMarkDlg::OnSave(DirectUICore::TNotifyUI&) {
  if (WriteMarkedPicture()) {
    Close(1);
    return;
  }
  // The notice belongs to the parent window, because this dialog closes right after it.
  ShowNotifyMsg(LangText("STRING_MARK_SAVE_FAIL_PKG"), GetParent(hwnd_));
  Close(2);
}

void CPicMarkDlg::OnCancel(DirectUICore::TNotifyUI&) { Close(2); }

// The dialog closes after saving, so the marks go onto the picture read
// when it was set.
bool CPicMarkDlg::WriteMarkedPicture() {
  const RECT area = PictureArea();
  const LONG areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
  // An empty area would make the divisions below fail, and without a decoded picture there is
  // nothing to draw on.
  if (!picture_ || areaWidth <= 0 || areaHeight <= 0) return false;
  vexgfx::Picture& marked = *picture_;
  ShapeMapping mapping;
  mapping.originX = area.left;
  mapping.originY = area.top;
  // The cast keeps the fraction: a picture 1280 wide shown 960 wide gives 1.33, where whole
  // numbers would give 1.
  mapping.scaleX = static_cast<double>(marked.Width()) / areaWidth;
  mapping.scaleY = static_cast<double>(marked.Height()) / areaHeight;
  vexgfx::PictureGraphics graphics(marked);
  // The pen grows with the picture, so that lines look as thick as on screen, but it never gets
  // thinner than one pixel.
  graphics.SetPen(vexgfx::Pen::Solid(kMarkPenRed, std::max(1.0, kMarkPenWidth * mapping.Scale())));
  for (int32_t i = 0; i <= lastVisible_; ++i) {
    if (shapes_[static_cast<size_t>(i)]->visible) shapes_[static_cast<size_t>(i)]->Mapped(mapping)->Draw(graphics);
  }
  // The original stays whole until the marked picture is written beside
  // it, which then takes its name.
  const std::string target = vexbase::WideToUtf8(path_);
  // The temporary name does not end in the picture's extension, so the format is taken from path_
  // and not from this name.
  const std::string written = target + ".marking";
  std::error_code error;
  if (!marked.Save(written, MarkFormatOf(path_))) {
    std::filesystem::remove(written, error);
    return false;
  }
  std::filesystem::rename(written, target, error);
  if (!error) return true;
  std::filesystem::remove(written, error);
  return false;
}

// A press ends the text being typed (it becomes a text mark) and starts the
// gesture of the current tool; with the text tool it opens a new box there.
LRESULT CPicMarkDlg::OnButtonDown(WPARAM, LPARAM lParam, bool& handled) {
  const POINT point = MarkPointOf(lParam);
  // This comes before the area test, so a press beside the picture also finishes the text.
  if (textBox_ && IsWindowVisible(textBox_->GetHWND())) CommitText();
  // With the capture the release reaches this window even when the mouse is let go outside it;
  // OnButtonUp gives the capture back.
  SetCapture(hwnd_);
  const RECT area = PictureArea();
  if (!PtInRect(&area, point)) return 0;
  start_ = end_ = point;
  if (tool_ == kText) {
    OpenTextBox(point);
    handled = true;
  } else if (tool_ == kCurve) {
    drawing_ = true;
    curve_.assign(1, vexgfx::Point{point.x, point.y});
    handled = true;
  } else if (tool_ != kNoTool) {
    // The other tools need only the start point; OnMouseMove and OnButtonUp act on it while
    // drawing_ is set.
    drawing_ = true;
  }
  return 0;
}

void CPicMarkDlg::CommitText() {
  ::ShowWindow(textBox_->GetHWND(), SW_HIDE);
  InvalidatePicture();
  const std::wstring typed = TrimMarkText(textBox_->Text());
  // A box with nothing but blanks leaves no mark, and the marks undone before stay available for
  // redo.
  if (!typed.empty()) {
    std::wstring text;
    const LRESULT lines = textBox_->SendMessage(EM_GETLINECOUNT);
    for (LRESULT line = 0; line < lines; ++line) {
      wchar_t buffer[kMarkTextLineMax + 1] = {};
      const WORD capacity = static_cast<WORD>(kMarkTextLineMax);
      // EM_GETLINE reads the buffer's capacity from its first word and writes no terminator, so
      // the returned length decides how much is taken.
      std::memcpy(buffer, &capacity, sizeof(capacity));
      const LRESULT length = textBox_->SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer));
      text.append(buffer, static_cast<size_t>(std::max<LRESULT>(length, 0)));
      // Each line of the box ends with a break, the last one too: "ab" and "c" become
      // "ab\r\nc\r\n".
      text += L"\r\n";
    }
    const RECT box = textBox_->BoxRect();
    AddShape(std::make_unique<CEditText>(box.left, box.top, box.right, box.bottom, text, &GetPaintManager()));
  }
  textBox_->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
}

void CPicMarkDlg::OpenTextBox(POINT at) {
  const RECT area = PictureArea();
  LONG left = at.x, top = at.y;
  // Near the right or bottom edge the box moves back inside: with the area's right at 500 a click
  // at 480 would end at 530, so the box starts at 450.
  if (left + kMarkTextBoxWidth >= area.right) left = area.right - kMarkTextBoxWidth;
  if (top + kMarkTextBoxHeight >= area.bottom) top = area.bottom - kMarkTextBoxHeight;
  MoveWindow(textBox_->GetHWND(), left, top, kMarkTextBoxWidth, kMarkTextBoxHeight, TRUE);
  textBox_->SetBounds(area);
  ::ShowWindow(textBox_->GetHWND(), SW_SHOW);
  SetFocus(textBox_->GetHWND());
  InvalidatePicture();
}

LRESULT CPicMarkDlg::OnMouseMove(WPARAM, LPARAM lParam, bool&) {
  POINT point = MarkPointOf(lParam);
  const RECT area = PictureArea();
  // A curve takes points only while the mouse is over the picture, unlike the other tools, which
  // follow it outside.
  if (tool_ == kCurve && drawing_ && PtInRect(&area, point)) curve_.push_back(vexgfx::Point{point.x, point.y});
  point.y = std::min(point.y, area.bottom);
  if (!drawing_) return 0;
  if (tool_ == kMosaic) UpdatePendingMosaic(point);
  end_ = point;
  InvalidatePicture();
  return 0;
}

// The mosaic joins shapes_ during the drag, not at its end, and is resized in place with each
// move. That is why RubberBand returns nothing for it.
void CPicMarkDlg::UpdatePendingMosaic(POINT at) {
  // A rectangle without width or height is not taken: a purely sideways drag adds no mosaic yet,
  // and one already there keeps its last size.
  if (at.x == start_.x || at.y == start_.y) return;
  if (pendingMosaic_) {
    pendingMosaic_->SetRect(start_.x, start_.y, at.x, at.y);
    InvalidatePicture();
    return;
  }
  auto mosaic = std::make_unique<CMosaic>();
  mosaic->SetRect(start_.x, start_.y, at.x, at.y);
  mosaic->added = true;
  // shapes_ owns the mosaic; this pointer only serves the gesture under way, and OnButtonUp clears
  // it.
  pendingMosaic_ = mosaic.get();
  AddShape(std::move(mosaic));
}

LRESULT CPicMarkDlg::OnButtonUp(WPARAM, LPARAM lParam, bool&) {
  ReleaseCapture();
  POINT point = MarkPointOf(lParam);
  const RECT area = PictureArea();
  // The end point is held to the picture on all four sides: in an area from (10, 50) to (810, 500)
  // a release at (-15, 700) counts as (10, 500).
  point.y = std::max(point.y, area.top);
  point.x = std::max(point.x, area.left);
  point.y = std::min(point.y, area.bottom);
  point.x = std::min(point.x, area.right);
  // A plain click makes no shape, as its end equals its start. A text press never sets drawing_
  // and is finished by CommitText.
  if (tool_ != kNoTool && tool_ != kText && drawing_ && !SameMarkPoint(point, start_)) FinishShape(point);
  drawing_ = false;
  pendingMosaic_ = nullptr;
  // FinishShape may have moved the points out; clearing gives the vector a known empty state.
  curve_.clear();
  InvalidatePicture();
  return 0;
}

void CPicMarkDlg::FinishShape(POINT at) {
  switch (tool_) {
    case kEllipse:
      AddShape(std::make_unique<CEllipse>(start_.x, start_.y, at.x, at.y));
      break;
    case kRectangle:
      AddShape(std::make_unique<CRectangle>(start_.x, start_.y, at.x, at.y));
      break;
    case kArrow:
      AddShape(std::make_unique<CLine>(start_.x, start_.y, at.x, at.y));
      break;
    case kCurve:
      curve_.push_back(vexgfx::Point{at.x, at.y});
      AddShape(std::make_unique<CCurve>(std::move(curve_)));
      break;
    case kMosaic:
      if (pendingMosaic_) {
        pendingMosaic_->SetRect(start_.x, start_.y, at.x, at.y);
      } else {
        // Reached when no move before the release gave the mosaic both a width and a height.
        auto mosaic = std::make_unique<CMosaic>();
        mosaic->SetRect(start_.x, start_.y, at.x, at.y);
        mosaic->added = true;
        AddShape(std::move(mosaic));
      }
      break;
    default:
      break;
  }
}

// Builds the preview of the unfinished gesture afresh for each paint; it never enters shapes_. The
// curve is copied here, because its points are still being collected, while FinishShape moves
// them.
std::unique_ptr<CShape> CPicMarkDlg::RubberBand() const {
  if (!drawing_ || SameMarkPoint(start_, end_)) return nullptr;
  switch (tool_) {
    case kEllipse: return std::make_unique<CEllipse>(start_.x, start_.y, end_.x, end_.y);
    case kRectangle: return std::make_unique<CRectangle>(start_.x, start_.y, end_.x, end_.y);
    case kArrow: return std::make_unique<CLine>(start_.x, start_.y, end_.x, end_.y);
    case kCurve: return std::make_unique<CCurve>(curve_);
    default: return nullptr;
  }
}

// The toolkit paints the picture area with its picture; the marks, the
// gesture under way and the text box's frame go over it afterwards.
LRESULT CPicMarkDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_PAINT) return CAppWindow::HandleMessage(msg, wParam, lParam);
  RECT dirty{};
  // The update rectangle is read before the toolkit paints, since painting validates it and it
  // would be empty afterwards. Without one the whole client area is taken.
  if (!GetUpdateRect(hwnd_, &dirty, FALSE)) GetClientRect(hwnd_, &dirty);
  const LRESULT result = CAppWindow::HandleMessage(msg, wParam, lParam);
  PaintMarks(dirty);
  return result;
}

void CPicMarkDlg::PaintMarks(const RECT& dirty) {
  VexPixelBuffer buffer{};
  if (!VexGetWindowPixels(hwnd_, &buffer) || !buffer.pixels) return;
  vexgfx::Surface surface = vexgfx::Surface::Bind(buffer.pixels, buffer.width, buffer.height, buffer.strideBytes);
  vexgfx::DrawContext dc(surface);
  if (!dc.IsValid()) return;
  dc.IntersectClip(vexgfx::Rect{dirty.left, dirty.top, dirty.right, dirty.bottom});
  const RECT area = PictureArea();
  // The picture clip applies to the marks only; after Restore the text frame may reach 2 pixels
  // beyond the picture, still within the dirty rectangle.
  dc.Save();
  dc.IntersectClip(vexgfx::Rect{area.left, area.top, area.right, area.bottom});
  dc.SetPen(vexgfx::Pen::Solid(kMarkPenRed, kMarkPenWidth));
  for (const std::unique_ptr<CShape>& shape : shapes_) shape->Draw(dc);
  if (std::unique_ptr<CShape> band = RubberBand()) band->Draw(dc);
  dc.Restore();
  if (textBox_ && IsWindowVisible(textBox_->GetHWND())) {
    const RECT box = textBox_->BoxRect();
    dc.SetPen(vexgfx::Pen::Dashed(0xFF000000, 1, {2, 2}));
    dc.SetBrush(vexgfx::Brush::Hollow());
    dc.Rectangle(vexgfx::Rect{box.left - 2, box.top - 2, box.right + 2, box.bottom + 2});
  }
  VexPresentWindowPixels(hwnd_, &dirty);
}

// Returns 1 only when the marked picture was written, and 2 for a cancel, a failed save or a
// window that could not be created. SetPicture needs the window and the controls found in Init, so
// it follows Create, and centering comes last because SetPicture changes the size.
int MarkPictureModal(HWND parent, const std::wstring& path) {
  CPicMarkDlg dialog;
  if (!dialog.Create(parent, L"CPicMarkDlg", WS_POPUP, 0)) return 2;
  dialog.SetPicture(path);
  dialog.CenterWindow();
  return dialog.ShowModal() == 1 ? 1 : 2;
}
