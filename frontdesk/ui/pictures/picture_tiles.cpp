/*
 * Turns ids and records into local picture files and shows them as tiles. The blacklist and
 * human-alarm tiles only build a path from a configured folder and hand it to SetLocalFile of
 * their base class; the human tile then paints scaled detection frames over the finished picture.
 * CPictureUI stands apart: it shows the file of its record as background and reveals it on a
 * double click. CreatePictureTile maps layout element names to new tiles.
 */
#include "ui/pictures/picture_tiles.h"

#include <hublet/hublet.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/shell/shell.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>

#include "ui/pictures/keep_pic_ui.h"
#include "ui/pictures/show_pic_ui.h"

namespace {

// Interface names must match exactly, unlike the element names below; a null name matches nothing.
bool TileInterfaceIs(LPCWSTR name, LPCWSTR wanted) { return name && std::wcscmp(name, wanted) == 0; }

// An empty folder stays empty instead of becoming "/", which would point at the root.
std::string TileFolderWithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// A null class name is compared as an empty string, so it matches no tile.
bool NamesTile(LPCWSTR className, LPCWSTR element) { return vexbase::EqualsIgnoreAsciiCase(
    vexbase::WideToUtf8(className ? className : L""), vexbase::WideToUtf8(element)); }

}  // namespace

LPCWSTR CBlackPicUI::GetClass() const { return L"BlackPicUI"; }

void* CBlackPicUI::GetInterface(LPCWSTR name) {
  if (TileInterfaceIs(name, L"HumanPic")) return this;
  return CDownLoadPicUI::GetInterface(name);
}

// An empty id or a missing configuration leaves the tile as it was.
void CBlackPicUI::SetPictureId(const std::string& id) {
  if (id.empty()) return;
  HubletCfg* config = GetConfigPtr();
  if (!config) return;
  // Made safe as a whole before the folder is put in front, so the folder's own separators
  // survive. An id of 42 gives black_42.jpg.
  const std::string name = vexbase::MakeSafeComponent("black_" + id + ".jpg");
  SetLocalFile(TileFolderWithSlash(config->GetBlackPicPath()) + name);
}

LPCWSTR CHumanPicUI::GetClass() const { return L"HumanPicUI"; }

void* CHumanPicUI::GetInterface(LPCWSTR name) {
  if (TileInterfaceIs(name, L"HumanPic")) return this;
  return CDownLoadPicUI::GetInterface(name);
}

void CHumanPicUI::SetPictureId(int number) {
  HubletCfg* config = GetConfigPtr();
  if (!config) return;
  SetLocalFile(TileFolderWithSlash(config->GetHumanPicPath()) + std::to_string(number) + ".jpg");
}

// The array must hold at least the smaller of count and kMaxFrames entries. A null array or a
// negative count changes nothing.
void CHumanPicUI::SetFrames(const HumanPicFrame* frames, int count) {
  if (!frames || count < 0) return;
  frameCount_ = std::min(count, kMaxFrames);
  frames_.insert(frames_.end(), frames, frames + frameCount_);
}

void CHumanPicUI::SetEnabled(bool enabled) {
  if (enabled) {
    CDownLoadPicUI::SetEnabled(true);
  } else {
    // Calls the basic control directly, past the overrides in between, so the disabling is not
    // passed on to the child controls.
    DirectUICore::CControlUI::SetEnabled(false);
  }
}

void CHumanPicUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  // The picture has to be painted first, because the frames go on top of it.
  CDownLoadPicUI::DoPaint(dc, paint);
  if (!LocalFileExists()) return;
  DirectUICore::CControlUI* first = GetCount() > 0 ? GetItemAt(0) : nullptr;
  // Frames appear only on a tile whose first child is the control named btnVideoOk; that child is
  // made visible once the picture file exists.
  if (!first || first->GetName() != L"btnVideoOk") return;
  first->SetVisible(true);
  PaintFrames(dc);
}

void CHumanPicUI::PaintFrames(vexgfx::DrawContext& dc) {
  int pictureWidth = 0;
  int pictureHeight = 0;
  if (!manager_ || !manager_->GetImageSize(vexbase::Utf8ToWide(GetLocalPath()), &pictureWidth, &pictureHeight)) return;
  // Both sizes are divisors below, so zero must not get through.
  if (pictureWidth <= 0 || pictureHeight <= 0) return;
  const int tileWidth = GetWidth();
  const int tileHeight = GetHeight();
  const int count = std::min<int>(frameCount_, static_cast<int>(frames_.size()));
  for (int k = 0; k < count; ++k) {
    const HumanPicFrame& frame = frames_[static_cast<size_t>(k)];
    if (frame.width > pictureWidth || frame.y > pictureHeight) continue;
    // Drawn over the picture, so at the tile's own place.
    const int left = GetX() + frame.x * tileWidth / pictureWidth;
    // Multiplying before dividing keeps the integer arithmetic useful. With a picture 1080 high
    // and a tile 108 high, a frame at y 270 with height 540 runs from 27 to 81 below the tile's
    // top; 270 / 1080 taken first would give 0.
    const int top = GetY() + frame.y * tileHeight / pictureHeight;
    const int right = GetX() + (frame.x + frame.width) * tileWidth / pictureWidth;
    const int bottom = GetY() + (frame.y + frame.height) * tileHeight / pictureHeight;
    constexpr int kLine = 2;
    // Four filled bars form the outline, each lying inside the rectangle, so the frame does not
    // grow beyond the scaled edges.
    dc.FillRect({left, top, right, top + kLine}, kFrameColour);
    dc.FillRect({left, bottom - kLine, right, bottom}, kFrameColour);
    dc.FillRect({left, top, left + kLine, bottom}, kFrameColour);
    dc.FillRect({right - kLine, top, right, bottom}, kFrameColour);
  }
}

LPCWSTR CPictureUI::GetClass() const { return L"PictureUI"; }

void* CPictureUI::GetInterface(LPCWSTR name) {
  if (TileInterfaceIs(name, L"Picture")) return this;
  return CVerticalLayoutUI::GetInterface(name);
}

UINT CPictureUI::GetControlFlags() const { return IsEnabled() ? DirectUICore::UIFLAG_SETCURSOR : 0; }

// The record is kept as a copy because the double click later needs the same path that is shown as
// background.
void CPictureUI::SetPicture(const InspectionPicture& picture) {
  picture_ = picture;
  SetBkImage(picture_.path);
  Invalidate();
}

void CPictureUI::DoEvent(DirectUICore::TEventUI& event) {
  if (event.type == DirectUICore::UIEVENT_DBLCLICK) {
    std::error_code error;
    const std::string path = vexbase::WideToUtf8(picture_.path);
    // The error_code overload gives false for a missing or unreadable path instead of throwing out
    // of the event handler.
    if (!path.empty() && std::filesystem::is_regular_file(path, error)) vexshell::RevealFile(path);
    // The double click ends here even when there is no file to reveal; the base class does not see
    // it.
    return;
  }
  CVerticalLayoutUI::DoEvent(event);
}

// Each match returns a newly allocated control that the caller takes over. Names are layout
// elements such as HumanPic, not the HumanPicUI that GetClass returns.
DirectUICore::CControlUI* CreatePictureTile(LPCWSTR className) {
  if (NamesTile(className, L"DownLoadPic")) return new CDownLoadPicUI();
  if (NamesTile(className, L"BlackPic")) return new CBlackPicUI();
  if (NamesTile(className, L"HumanPic")) return new CHumanPicUI();
  if (NamesTile(className, L"Picture")) return new CPictureUI();
  if (NamesTile(className, L"ShowPic")) return new CShowPicUI();
  if (NamesTile(className, L"KeepPic")) return new CKeepPicUI();
  return nullptr;
}
