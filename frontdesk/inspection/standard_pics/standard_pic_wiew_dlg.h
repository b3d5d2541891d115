#pragma once
// The standard-picture viewer: a modal dialog with the reference pictures
// of a check item as thumbnails along the bottom and the chosen one above
// them, zoomed by the wheel and dragged with the left button, with
// previous and next buttons.
//
// Each viewer downloads into a private folder of its own (made at open,
// mode 0700, inside the user's folder, removed when it closes) through a
// loader thread of its own, which it stops and joins when its window goes;
// a finished download reaches a tile only when the tile still exists,
// looked up by its ticket on the GUI thread. The window frees itself.
#include <vexor/directui/app_window.h>

#include <memory>
#include <string>
#include <vector>

#include "inspection/standard_pics/standard_pic_loader.h"

namespace DirectUICore {
class CContainerUI;
}  // namespace DirectUICore

namespace inspection {

class PrivatePictureFolder;
class ThumImageUI;

class StandardPicWiewDlg : public DirectUICore::CAppWindow {
  UI_DECLARE_EVENT_TABLE(StandardPicWiewDlg)

 public:
  static constexpr const wchar_t* kLayout = L"DLG_STANDARD_PIC_WIEW.xml";
  // The loader's outcome: wParam the tile's ticket, lParam 1 loaded.
  static constexpr UINT kPictureOutcomeMsg = WM_APP + 0x21;
  // The folder (inside the user's folder) that holds the viewers' own.
  static constexpr const wchar_t* kPictureParent = L"3E8B1F06-72CA-4D59-B1E7-6A24D09C5F3B";

  struct PictureEntry {
    std::wstring url;
  };

  // Shows the pictures modally over `parent`, `startIndex` first; the
  // modal result, 0 when the list is empty (nothing is shown).
  static int Show(HWND parent, const std::vector<std::wstring>& urls, int startIndex);
  // The download every viewer's loader uses from now on (empty: hublet's).
  static void SetDownloader(StandardPicLoader::Downloader downloader);

  StandardPicWiewDlg();
  ~StandardPicWiewDlg() override;

  bool Notify(DirectUICore::TNotifyUI& msg) override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

  void LayoutPreview();
  void ZoomPreview(bool zoomIn);
  // The preview's input; always handled.
  bool OnPreviewEvent(DirectUICore::TEventUI& event);

  int Current() const { return current; }
  float FitScale() const { return fitScale; }
  const std::vector<ThumImageUI*>& Tiles() const { return tiles; }
  // Empty when the private folder could not be made.
  std::string FolderPath() const;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"StandardPicWiewDlg"; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hwnd) override;
  void Init() override;
  // The window's first showing: the start picture is clicked.
  void Prepare() override { OnWindowInit(); }
  void OnClose(DirectUICore::TNotifyUI& msg) override;

 private:
  // Shows picture `index`; false when it is out of the list or already shown.
  bool SelectPicture(int index);
  void OnWindowInit();
  void OnMinimize(DirectUICore::TNotifyUI& msg);
  void OnImageLeft(DirectUICore::TNotifyUI& msg);
  void OnImageRight(DirectUICore::TNotifyUI& msg);
  LRESULT OnPictureOutcome(WPARAM wParam, LPARAM lParam, bool& handled);
  void ClickStripItem(int index);
  std::wstring PictureOf(int index) const;
  void PlacePreview(const RECT& rect);
  void DetachTiles();

  std::vector<PictureEntry> pictures;
  std::vector<ThumImageUI*> tiles;
  DirectUICore::CContainerUI* thumbStrip = nullptr;
  DirectUICore::CControlUI* preview = nullptr;
  DirectUICore::CContainerUI* previewArea = nullptr;
  DirectUICore::CControlUI* btnPrev = nullptr;
  DirectUICore::CControlUI* btnNext = nullptr;
  DirectUICore::CControlUI* selectedTile = nullptr;
  int32_t current = -1;
  int32_t startIndex = 0;
  float fitScale = 1.0f;
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  bool dragging = false;
  POINT dragStart{};
  RECT dragRect{};
  std::unique_ptr<PrivatePictureFolder> folder_;
  std::unique_ptr<StandardPicLoader> loader_;
};

}  // namespace inspection
