/*
 * Carries a path through a window message as a heap array that changes owner when the post
 * succeeds.
 */
#include "base/file_saved_message.h"

#include <vexor/base/text.h>

#include <cstring>
#include <memory>

#include "base/wm_ui_ids.h"

bool PostFileSaved(HWND window, const std::wstring& path) {
  if (!window) return false;
  const std::string utf8 = vexbase::WideToUtf8(path);
  auto text = std::make_unique<char[]>(utf8.size() + 1);
  // The extra byte copies the terminator, which the receiver needs to find the end.
  std::memcpy(text.get(), utf8.c_str(), utf8.size() + 1);
  if (!::PostMessageW(window, WM_UI_FILE_SAVED, reinterpret_cast<WPARAM>(text.get()), 0)) return false;
  text.release();  // the receiver's now
  return true;
}

// Takes ownership, so a given wParam may be passed here only once.
std::wstring TakeFileSavedPath(WPARAM wParam) {
  const std::unique_ptr<char[]> text(reinterpret_cast<char*>(wParam));
  return text ? vexbase::Utf8ToWide(text.get()) : std::wstring();
}
