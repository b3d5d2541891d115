/*
 * Runs a modal picture viewer in which thumbnails, arrow buttons and the start picture all act
 * through click notifications. Show stores the addresses and creates the window, Init builds the
 * folder, the loader and one tile per address, and the first showing clicks the start tile. Notify
 * turns a click into SelectPicture, which changes current and lays out the preview. A finished
 * download arrives as a window message and becomes a second kind of notification that refreshes
 * the preview. Tiles hold a plain pointer to the loader, so DetachTiles has to run before the
 * loader is destroyed.
 */
#include "inspection/standard_pics/standard_pic_wiew_dlg.h"

#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <functional>

#include "inspection/check_list/check_row_controls.h"
#include "inspection/standard_pics/private_picture_folder.h"
#include "inspection/standard_pics/standard_pic_geometry.h"
#include "inspection/standard_pics/thum_image_ui.h"
#include "base/helpers/app_paths.h"

namespace inspection {

namespace {

constexpr DWORD kThumbBorderColour = 0xFFFF8D0E;
constexpr int kThumbSize = 80;
constexpr int kSelectedBorder = 2;

// The static is built on first use, so a downloader can be set before there is a viewer. Init
// passes a copy to its loader, so a later change does not reach a viewer already open.
StandardPicLoader::Downloader& StandardViewerDownloader() {
  static StandardPicLoader::Downloader downloader;
  return downloader;
}

// The preview label: its input goes to the viewer.
class StandardPreviewLabelUI : public DirectUICore::CLabelUI {
 public:
  explicit StandardPreviewLabelUI(StandardPicWiewDlg& viewer) : viewer_(viewer) {}
  void DoEvent(DirectUICore::TEventUI& event) override {
    if (viewer_.OnPreviewEvent(event)) return;
    CLabelUI::DoEvent(event);
  }

 private:
  StandardPicWiewDlg& viewer_;
};

bool StandardPreviewInput(int type) {
  return type == DirectUICore::UIEVENT_SCROLLWHEEL || type == DirectUICore::UIEVENT_BUTTONDOWN ||
         type == DirectUICore::UIEVENT_MOUSEMOVE || type == DirectUICore::UIEVENT_BUTTONUP;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(StandardPicWiewDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"btn_min", OnMinimize)
UI_ON_NOTIFY(L"click", L"btn_close", OnClose)
UI_ON_NOTIFY(L"click", L"BtnImageLeft", OnImageLeft)
UI_ON_NOTIFY(L"click", L"BtnImageRight", OnImageRight)
UI_ON_MESSAGE(StandardPicWiewDlg::kPictureOutcomeMsg, OnPictureOutcome)
UI_END_EVENT_TABLE()

int StandardPicWiewDlg::Show(HWND parent, const std::vector<std::wstring>& urls, int startIndex) {
  if (urls.empty()) return 0;
  auto* dialog = new StandardPicWiewDlg();
  // The pictures and the start index are filled in before Create because Init and the first
  // showing read them.
  for (const std::wstring& url : urls) dialog->pictures.push_back(PictureEntry{url});
  dialog->startIndex = startIndex;
  if (!dialog->Create(parent, L"Vexor", WS_POPUP, WS_EX_LAYERED, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT)) {
    // A window that was never built does not free itself.
    delete dialog;
    return 0;
  }
  dialog->CenterWindow();
  return static_cast<int>(dialog->ShowModal());
}

void StandardPicWiewDlg::SetDownloader(StandardPicLoader::Downloader downloader) {
  StandardViewerDownloader() = std::move(downloader);
}

StandardPicWiewDlg::StandardPicWiewDlg() : CAppWindow(kLayout, 255, true) {}

// The order matters: the tiles drop their loader pointer first, then the loader goes, and the
// folder last, since the loader thread writes into it until it is joined.
StandardPicWiewDlg::~StandardPicWiewDlg() {
  DetachTiles();
  loader_.reset();
  folder_.reset();
}

std::string StandardPicWiewDlg::FolderPath() const { return folder_ ? folder_->Path() : std::string(); }

DirectUICore::CControlUI* StandardPicWiewDlg::CreateControl(LPCWSTR className) {
  if (std::wstring(className) == L"StandardPreview") return new StandardPreviewLabelUI(*this);
  return CAppWindow::CreateControl(className);
}

void StandardPicWiewDlg::Init() {
  folder_ = std::make_unique<PrivatePictureFolder>(vexbase::WideToUtf8(GetUserDataPath() + kPictureParent));
  loader_ = std::make_unique<StandardPicLoader>(GetHWND(), kPictureOutcomeMsg, StandardViewerDownloader());
  thumbStrip = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"ly_thum"));
  if (thumbStrip) {
    // A plain control stands at each end of the strip, so picture i sits at strip index i + 1.
    thumbStrip->Add(new DirectUICore::CControlUI());
    for (size_t i = 0; i < pictures.size(); ++i) {
      auto* tile = new ThumImageUI(loader_.get());
      tile->SetPadding(RECT{10, 40, 10, 0});
      // Tags start at 1, so a clicked control whose tag is 0 gives index -1 in Notify and selects
      // nothing.
      tile->SetTag(i + 1);
      tile->SetFixedWidth(kThumbSize);
      tile->SetFixedHeight(kThumbSize);
      tile->SetBorderColor(kThumbBorderColour);
      thumbStrip->Add(tile);
      tiles.push_back(tile);
      tile->SetUrl(vexbase::WideToUtf8(pictures[i].url));
      tile->SetLocalFile(folder_->PicturePath(static_cast<int>(i)));
      tile->SetBkImage(CDownLoadPicUI::kNoPicture);
    }
    thumbStrip->Add(new DirectUICore::CControlUI());
  }
  preview = FindControl(L"lb_preview");
  previewArea = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"ly_preview"));
  btnPrev = FindControl(L"BtnImageLeft");
  btnNext = FindControl(L"BtnImageRight");
}

void StandardPicWiewDlg::OnWindowInit() {
  // A count of 2 means the strip holds just its two end controls and no picture.
  if (!thumbStrip || thumbStrip->GetCount() <= 2 || startIndex < 0) return;
  ClickStripItem(startIndex + 1);
}

void StandardPicWiewDlg::ClickStripItem(int index) {
  if (!thumbStrip || index < 0 || index >= thumbStrip->GetCount()) return;
  DirectUICore::CControlUI* item = thumbStrip->GetItemAt(index);
  // The interface check passes over the end controls, so stepping beyond the first or last picture
  // does nothing.
  if (item && item->GetInterface(L"DownLoadPic")) pm_.SendNotify(item, L"click");
}

bool StandardPicWiewDlg::Notify(DirectUICore::TNotifyUI& msg) {
  if (msg.type == L"click" && msg.sender) {
    const int index = static_cast<int>(msg.sender->GetTag()) - 1;
    // A refused index leaves the border where it was, so clicking the shown picture again changes
    // nothing.
    if (SelectPicture(index)) {
      if (selectedTile) selectedTile->SetBorderSize(0);
      selectedTile = msg.sender;
      selectedTile->SetBorderSize(kSelectedBorder);
    }
  } else if (msg.type == L"loadimagadh" && selectedTile && preview) {
    // Reads the selected tile and not the sender, so a thumbnail that finishes elsewhere does not
    // put its own picture in the preview.
    preview->SetBkImage(selectedTile->GetBkImage());
    LayoutPreview();
  }
  return CAppWindow::Notify(msg);
}

// The index must be within tiles; both callers check it first. Until the file named by the tile's
// user data exists, the tile's present background stands in for it.
std::wstring StandardPicWiewDlg::PictureOf(int index) const {
  const ThumImageUI* tile = tiles[static_cast<size_t>(index)];
  const std::wstring local = tile->GetUserData();
  return LocalFileExists(local) ? local : tile->GetBkImage();
}

bool StandardPicWiewDlg::SelectPicture(int index) {
  if (index < 0 || index >= static_cast<int>(tiles.size()) || index == current) return false;
  // Set before LayoutPreview, which measures the picture that current names.
  current = index;
  if (preview) preview->SetBkImage(PictureOf(index));
  LayoutPreview();
  if (btnPrev) btnPrev->SetVisible(index != 0);
  if (btnNext) btnNext->SetVisible(index != static_cast<int>(tiles.size()) - 1);
  return true;
}

void StandardPicWiewDlg::LayoutPreview() {
  if (!preview || !previewArea) return;
  // Brings positions up to date first, because the fit below is computed from the area's
  // rectangle.
  pm_.UpdateLayout();
  if (current < 0 || current >= static_cast<int>(tiles.size())) return;
  int width = 0;
  int height = 0;
  // The substitute size also keeps imageWidth above zero, which ZoomPreview needs as a divisor.
  if (!pm_.GetImageSize(PictureOf(current), &width, &height) || width <= 0 || height <= 0) {
    width = kUnloadablePictureWidth;
    height = kUnloadablePictureHeight;
  }
  imageWidth = width;
  imageHeight = height;
  const PreviewFit fit = FitPreview(width, height, previewArea->GetPos());
  PlacePreview(fit.rect);
  preview->SetVisible(true);
  fitScale = fit.fitScale;
}

void StandardPicWiewDlg::ZoomPreview(bool zoomIn) {
  // imageWidth turns positive only in LayoutPreview, after both controls were found, so this test
  // also covers the area that PlacePreview reads.
  if (!preview || imageWidth <= 0) return;
  const RECT shown = preview->GetPos();
  // The present scale is read back from the shown width: 400 pixels of a picture 800 wide is 0.5,
  // and one step forward gives 0.6, or 480 pixels.
  const float scale =
      NextZoomScale(static_cast<float>(shown.right - shown.left) / static_cast<float>(imageWidth), fitScale, zoomIn);
  PlacePreview(ZoomedRect(shown, imageWidth, imageHeight, scale));
}

// The preview floats in its area: its place is kept relative to the area
// and applied at once, so the next step reads it back.
void StandardPicWiewDlg::PlacePreview(const RECT& rect) {
  const RECT area = previewArea->GetPos();
  // With the area's left at 100, a rectangle at 150 gets the float offset 50, while SetPos takes
  // 150 itself.
  preview->SetFloatPos(
      RECT{rect.left - area.left, rect.top - area.top, rect.right - area.left, rect.bottom - area.top});
  preview->SetPos(rect);
  preview->Invalidate();
}

bool StandardPicWiewDlg::OnPreviewEvent(DirectUICore::TEventUI& event) {
  if (!StandardPreviewInput(event.type)) return false;
  // Input of these kinds counts as handled even when a control is missing, so the label does not
  // act on it.
  if (!preview || !previewArea) return true;
  switch (event.type) {
    case DirectUICore::UIEVENT_SCROLLWHEEL:
      // The wheel's distance is the high word; forward is positive.
      ZoomPreview(static_cast<int16_t>(HIWORD(event.wParam)) > 0);
      break;
    case DirectUICore::UIEVENT_BUTTONDOWN:
      dragStart = event.mouse;
      dragging = true;
      // Moves are measured from this saved rectangle and not from the previous move, so bringing
      // the mouse back to its start brings the picture back too, even after the edge limit held
      // it.
      dragRect = preview->GetPos();
      break;
    case DirectUICore::UIEVENT_MOUSEMOVE:
      if (dragging) {
        PlacePreview(
            DraggedRect(dragRect, event.mouse.x - dragStart.x, event.mouse.y - dragStart.y, previewArea->GetPos()));
      }
      break;
    case DirectUICore::UIEVENT_BUTTONUP:
      dragging = false;
      break;
    default:
      break;
  }
  return true;
}

void StandardPicWiewDlg::OnMinimize(DirectUICore::TNotifyUI&) { SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }

void StandardPicWiewDlg::OnClose(DirectUICore::TNotifyUI& msg) { CAppWindow::OnClose(msg); }

// The strip is one ahead of current, so current itself names the previous tile: at picture 2,
// strip index 2 holds picture 1.
void StandardPicWiewDlg::OnImageLeft(DirectUICore::TNotifyUI&) { ClickStripItem(current); }

// By the same shift, current + 2 is the next tile: at picture 2, strip index 4 holds picture 3.
void StandardPicWiewDlg::OnImageRight(DirectUICore::TNotifyUI&) { ClickStripItem(current + 2); }

LRESULT StandardPicWiewDlg::OnPictureOutcome(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const uint64_t ticket = static_cast<uint64_t>(wParam);
  for (ThumImageUI* tile : tiles) {
    if (tile->Ticket() != ticket) continue;
    if (lParam == 1) {
      // Comes before the notification, whose handler copies the selected tile's background into
      // the preview.
      tile->ShowLoaded();
      pm_.SendNotify(tile, L"loadimagadh");
    } else {
      // The next paint asks again, unless the loader gave up on it.
      tile->Invalidate();
    }
    break;
  }
  return 0;
}

// Stop joins the thread before the tiles lose their pointer, and clearing the list makes an
// outcome still in the message queue match no tile. It runs at WM_DESTROY and again in the
// destructor, where it finds nothing left to do.
void StandardPicWiewDlg::DetachTiles() {
  if (loader_) loader_->Stop();
  for (ThumImageUI* tile : tiles) tile->ForgetLoader();
  tiles.clear();
  selectedTile = nullptr;
}

LRESULT StandardPicWiewDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The loader ends before the tiles go with the window.
  if (msg == WM_DESTROY) DetachTiles();
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

void StandardPicWiewDlg::OnFinalMessage(HWND hwnd) { CAppWindow::OnFinalMessage(hwnd); }

}  // namespace inspection
