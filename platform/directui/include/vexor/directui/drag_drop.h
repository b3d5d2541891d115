#pragma once
// In-process drag and drop. DoDragDropProc runs a loop on the source
// window's thread while the left button is held: the window under the
// cursor that registered a drop target for the payload's format gets
//   WM_UI_DRAGENTER (wParam the CDragDataUI*) when the cursor enters it,
//   WM_UI_DRAGOVER  (wParam the screen point as MAKELPARAM(x, y), lParam a
//                    DWORD* the target sets to the effect, 0 refusing),
//   WM_UI_DRAGLEAVE when the cursor leaves or the drag ends without a drop,
//   WM_UI_DROP      (wParam the CDragDataUI*, lParam the DWORD* effect)
//                    when the button is released where the last
//                    WM_UI_DRAGOVER gave a non-zero effect.
// The source window gets WM_UI_DRAGDONE (wParam the effect) at the end.
// Escape cancels. The result is the drop's effect, 0 when nothing dropped.
#include <cstdint>
#include <vector>

#include "vexor/directui/ui_defs.h"

namespace DirectUICore {

constexpr UINT WM_UI_DRAGENTER = 3000;
constexpr UINT WM_UI_DRAGOVER = 3001;
constexpr UINT WM_UI_DROP = 3002;
constexpr UINT WM_UI_DRAGDONE = 3003;
constexpr UINT WM_UI_DRAGLEAVE = 3004;

// Private formats of the client's drags.
constexpr UINT DRAG_FORMAT_DEVICE = 1281;
constexpr UINT DRAG_FORMAT_VIDEO_CELL = 1282;
constexpr UINT DRAG_FORMAT_POLL_ITEM = 1283;

constexpr DWORD DRAG_ASPECT_CONTENT = 1;
constexpr DWORD DRAG_MEDIUM_GLOBAL = 1;

// The dragged data: one format and a copy of its payload.
class DUI_API CDragDataUI {
 public:
  CDragDataUI(UINT format, const void* payload, size_t size);
  UINT GetFormat() const { return format_; }
  // Whether the data is offered in that format, aspect and medium.
  bool HasFormat(UINT format, DWORD aspect = DRAG_ASPECT_CONTENT, DWORD medium = DRAG_MEDIUM_GLOBAL) const;
  // The payload when offered in that format, else null.
  const void* GetData(UINT format, size_t* size = nullptr) const;

 private:
  UINT format_;
  std::vector<uint8_t> payload_;
};

// A window accepts drags of these formats; registering again replaces them.
DUI_API bool RegisterDropTarget(HWND hwnd, const std::vector<UINT>& formats);
DUI_API void RevokeDropTarget(HWND hwnd);

DUI_API DWORD DoDragDropProc(UINT format, const void* payload, size_t size, HWND source);

}  // namespace DirectUICore
