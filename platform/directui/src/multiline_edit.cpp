#include "vexor/directui/multiline_edit.h"

#include <vexor/gfx/draw_context.h>
#include <vexor/win32/pixel_buffer.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>

#include <vexor/base/text.h>

namespace DirectUICore {

std::wstring CMultiLineEditWnd::Text() const {
  std::wstring text;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) text += L"\r\n";
    text += lines_[i];
  }
  return text;
}

void CMultiLineEditWnd::SetText(const std::wstring& text) {
  lines_.assign(1, std::wstring());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    if (text[i] == L'\r' || text[i] == L'\n') {
      lines_.emplace_back();
    } else {
      lines_.back() += text[i];
    }
  }
}

void CMultiLineEditWnd::Type(wchar_t ch) {
  if (ch == L'\r') {
    lines_.emplace_back();
  } else if (ch == L'\b') {
    if (!lines_.back().empty()) {
      lines_.back().pop_back();
    } else if (lines_.size() > 1) {
      lines_.pop_back();
    } else {
      return;
    }
  } else if (ch < 0x20) {
    return;
  } else {
    lines_.back() += ch;
  }
  Changed();
}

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
  std::memcpy(&capacity, out, sizeof(capacity));
  const std::wstring& line = lines_[index];
  const size_t count = std::min<size_t>(capacity, line.size());
  std::copy_n(line.data(), count, out);
  return static_cast<LRESULT>(count);
}

void CMultiLineEditWnd::Paint() {
  PAINTSTRUCT ps{};
  BeginPaint(hwnd_, &ps);
  VexPixelBuffer buffer{};
  if (VexGetWindowPixels(hwnd_, &buffer) && buffer.pixels) {
    vexgfx::Surface surface = vexgfx::Surface::Bind(buffer.pixels, buffer.width, buffer.height, buffer.strideBytes);
    vexgfx::DrawContext dc(surface);
    EditColors colors;
    SendMessageW(hwnd_, OCM_CTLCOLOREDIT, 0, reinterpret_cast<LPARAM>(&colors));
    dc.FillRect(surface.Bounds(), colors.background);
    const vexgfx::Rect probe = vexgfx::MeasureText("Ag", vexgfx::Rect{0, 0, 10000, 10000},
                                                   vexgfx::DT_SINGLELINE | vexgfx::DT_CALCRECT, font_);
    const int32_t lineHeight = std::max<int32_t>(1, probe.bottom - probe.top);
    int32_t y = 0;
    for (const std::wstring& line : lines_) {
      vexgfx::Rect row{1, y, buffer.width, y + lineHeight};
      dc.DrawText(vexbase::WideToUtf8(line), row, vexgfx::DT_SINGLELINE | vexgfx::DT_NOPREFIX, font_, colors.text);
      y += lineHeight;
    }
  }
  EndPaint(hwnd_, &ps);
}

LRESULT CMultiLineEditWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CHAR:
      Type(static_cast<wchar_t>(wParam));
      return 0;
    case WM_SETTEXT:
      SetText(lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"");
      Changed();
      return TRUE;
    case WM_GETTEXT: {
      if (wParam == 0 || lParam == 0) return 0;
      const std::wstring text = Text();
      auto* out = reinterpret_cast<wchar_t*>(lParam);
      const size_t count = std::min<size_t>(wParam - 1, text.size());
      std::copy_n(text.data(), count, out);
      out[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(Text().size());
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(lines_.size());
    case EM_GETLINE:
      return CopyLine(wParam, lParam);
    case WM_SETFONT:
      if (wParam) font_ = *reinterpret_cast<const vexgfx::Font*>(wParam);
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd_);
      return 0;
    default:
      return CWindowWnd::HandleMessage(msg, wParam, lParam);
  }
}

}  // namespace DirectUICore
