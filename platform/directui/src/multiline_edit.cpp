/*
 * Runs a multi-line text box on top of a TextEditor. Input messages become editor calls, and the
 * effect they return decides between a change, which rebuilds the line list and sends the edit
 * notifications, and a mere repaint. The editor's model holds the text; lines_ is a copy of it
 * split at line feeds, which serves the text and line queries and has to be rebuilt after each
 * change to the model.
 */
#include "vexor/directui/multiline_edit.h"

#include <vexor/gfx/draw_context.h>
#include <vexor/win32/pixel_buffer.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>

#include <vexor/base/text.h>

namespace DirectUICore {

namespace {

constexpr int kTextLeft = 1;  // the text starts a pixel in from the left edge

// Starts with one line, so empty text counts as one empty line. A closing break opens another: "a"
// plus a line feed gives "a" and an empty line.
std::vector<std::wstring> LinesOf(const std::wstring& text) {
  std::vector<std::wstring> lines(1);
  for (const wchar_t ch : text) {
    if (ch == L'\n') {
      lines.emplace_back();
    } else {
      lines.back() += ch;
    }
  }
  return lines;
}

}  // namespace

// Joins the lines with a carriage return and a line feed, so "a" and "b" come out as four
// characters.
std::wstring CMultiLineEditWnd::Text() const {
  std::wstring text;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) text += L"\r\n";
    text += lines_[i];
  }
  return text;
}

// Sends no notification; the WM_SETTEXT case calls Changed itself.
void CMultiLineEditWnd::SetText(const std::wstring& text) {
  editor_.Model().Rules().multiLine = true;
  // The text's own line breaks, whichever way they are written.
  editor_.SetText(std::wstring());
  // The text goes in through the model's Insert, and the model's form of it is then set as the
  // editor's text. lines_ is split from that form, not from the argument.
  editor_.Model().Insert(text);
  editor_.SetText(editor_.Model().Text());
  lines_ = LinesOf(editor_.Model().Text());
}

// Refreshes the frame from the current client area and font before the editor is used, so typing,
// hit tests and painting work with the box as it is now.
TextEditor& CMultiLineEditWnd::Editor() {
  editor_.Model().Rules().multiLine = true;
  RECT client{};
  GetClientRect(hwnd_, &client);
  editor_.SetFrame(TextEditFrame{RECT{kTextLeft, 0, client.right, client.bottom}, font_, 0});
  return editor_;
}

void CMultiLineEditWnd::Handled(TextEditor::Effect effect) {
  if (effect == TextEditor::Effect::kChanged) {
    lines_ = LinesOf(editor_.Model().Text());
    Changed();
  } else if (effect == TextEditor::Effect::kMoved) {
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
}

// Sends EN_UPDATE and then EN_CHANGE, each to the box itself first and then to its parent. A
// handler may destroy the window, so the handle is held in a local and checked before going on;
// members are not touched after the first send.
void CMultiLineEditWnd::Changed() {
  const int id = static_cast<int>(GetWindowLongPtrW(hwnd_, GWLP_ID));
  const HWND self = hwnd_;
  for (const WORD code : {static_cast<WORD>(EN_UPDATE), static_cast<WORD>(EN_CHANGE)}) {
    SendMessageW(self, OCM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(self));
    if (!IsWindow(self)) return;
    if (HWND parent = GetParent(self)) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(self));
  }
  InvalidateRect(self, nullptr, TRUE);
}

LRESULT CMultiLineEditWnd::CopyLine(WPARAM index, LPARAM buffer) const {
  if (index >= lines_.size() || buffer == 0) return 0;
  auto* out = reinterpret_cast<wchar_t*>(buffer);
  WORD capacity = 0;
  // EM_GETLINE passes the buffer's capacity in its first word, which must be read before the copy
  // overwrites it. With a capacity of 4, the line "abcdef" gives "abcd" and a result of 4. No
  // terminator is written.
  std::memcpy(&capacity, out, sizeof(capacity));
  const std::wstring& line = lines_[index];
  const size_t count = std::min<size_t>(capacity, line.size());
  std::copy_n(line.data(), count, out);
  return static_cast<LRESULT>(count);
}

void CMultiLineEditWnd::Paint() {
  PAINTSTRUCT ps{};
  // Paired with EndPaint even when there are no pixels to draw on, so the window does not keep
  // asking to be painted.
  BeginPaint(hwnd_, &ps);
  VexPixelBuffer buffer{};
  if (VexGetWindowPixels(hwnd_, &buffer) && buffer.pixels) {
    vexgfx::Surface surface = vexgfx::Surface::Bind(buffer.pixels, buffer.width, buffer.height, buffer.strideBytes);
    vexgfx::DrawContext dc(surface);
    EditColors colors;
    // The box asks itself for its colours; those the handler leaves alone keep their defaults.
    SendMessageW(hwnd_, OCM_CTLCOLOREDIT, 0, reinterpret_cast<LPARAM>(&colors));
    dc.FillRect(surface.Bounds(), colors.background);
    RECT client{};
    GetClientRect(hwnd_, &client);
    // The box grows as it is typed into: the caret kept in sight in the box as it is now.
    TextEditor& editor = Editor();
    editor.KeepCaretInSight();
    editor.Paint(dc, colors.text, client, GetFocus() == hwnd_);
  }
  EndPaint(hwnd_, &ps);
}

LRESULT CMultiLineEditWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CHAR:
      Handled(Editor().Type(static_cast<wchar_t>(wParam)));
      return 0;
    case WM_KEYDOWN:
      Handled(Editor().Key(static_cast<UINT>(wParam), (GetKeyState(VK_SHIFT) & 0x8000) != 0));
      return 0;
    case WM_SETTEXT:
      // A null pointer clears the text.
      SetText(lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"");
      Changed();
      return TRUE;
    case WM_GETTEXT: {
      if (wParam == 0 || lParam == 0) return 0;
      const std::wstring text = Text();
      auto* out = reinterpret_cast<wchar_t*>(lParam);
      // wParam counts the terminator: 5 with the text "abcdef" copies four characters and a null,
      // and returns 4. Zero was turned away above, so the subtraction cannot wrap.
      const size_t count = std::min<size_t>(wParam - 1, text.size());
      std::copy_n(text.data(), count, out);
      out[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
      // Counts a line break as two characters, in step with WM_GETTEXT.
      return static_cast<LRESULT>(Text().size());
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(lines_.size());
    case EM_GETLINE:
      return CopyLine(wParam, lParam);
    case WM_SETFONT:
      // wParam is read as a pointer to a toolkit font, not a GDI font handle, and the font is
      // copied.
      if (wParam) font_ = *reinterpret_cast<const vexgfx::Font*>(wParam);
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, since Paint fills the whole surface.
      return 1;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd_);
      Editor().Press(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, (wParam & MK_SHIFT) != 0);
      Handled(TextEditor::Effect::kMoved);
      return 0;
    case WM_MOUSEMOVE:
      if (Editor().DragTo(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) Handled(TextEditor::Effect::kMoved);
      return 0;
    case WM_LBUTTONUP:
      editor_.Release();
      return 0;
    case WM_LBUTTONDBLCLK:
      Editor().SelectWordAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      Handled(TextEditor::Effect::kMoved);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // A change of focus ends a drag selection, as releasing the button does.
      editor_.Release();
      InvalidateRect(hwnd_, nullptr, TRUE);
      return CWindowWnd::HandleMessage(msg, wParam, lParam);
    default:
      return CWindowWnd::HandleMessage(msg, wParam, lParam);
  }
}

}  // namespace DirectUICore
