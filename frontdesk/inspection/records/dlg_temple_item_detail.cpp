/*
 * Shows an item's explanation and standard pictures in a modal popup that fills in two stages.
 * Init sets the remark, hands the image paths over for signing together with the window handle,
 * and sizes the window. When WM_UI_SIGNED_PICTURE_URL arrives, OnSignedUrls fetches the addresses,
 * queues the tile downloads and fills signedUrls_. A click on a picture button passes that list
 * and a start index to the viewer. The viewer and the picture file counter are shared by all
 * dialogs of the process.
 */
#include "inspection/records/dlg_temple_item_detail.h"

#include <hublet/hublet.h>
#include <hublet/hublet_qzsdk.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/label.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>

#include "inspection/records/record_texts.h"
#include "inspection/standard_pics/standard_pic_wiew_dlg.h"
#include "base/wm_ui_ids.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/pictures/picture_load_queue.h"
#include "ui/pictures/picture_tiles.h"

namespace inspection {

namespace {

int templeItemPictureCounter = 0;

void OpenStandardViewer(HWND owner, const std::vector<std::wstring>& urls, int start) {
  StandardPicWiewDlg::Show(owner, urls, start);
}

DlgTempleItemDetail::StandardViewer& TempleItemViewer() {
  static DlgTempleItemDetail::StandardViewer viewer = OpenStandardViewer;
  return viewer;
}

// The label's text height laid out at its width, words wrapped.
int RemarkTextHeight(DirectUICore::CLabelUI* label, int width) {
  // Without a label or its manager there is no font to measure with, so the remark adds no height.
  if (!label || !label->GetManager()) return 0;
  const vexgfx::Font font = label->GetManager()->GetFont(label->GetFont());
  const vexgfx::Rect extent = vexgfx::MeasureText(vexbase::WideToUtf8(label->GetText()), vexgfx::Rect{0, 0, width, 100000},
                                                  vexgfx::DT_WORDBREAK | vexgfx::DT_CALCRECT | vexgfx::DT_NOPREFIX, font);
  return extent.bottom - extent.top;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(DlgTempleItemDetail, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"btnPic1", ShowPicture1)
UI_ON_NOTIFY(L"click", L"btnPic2", ShowPicture2)
UI_ON_NOTIFY(L"click", L"btnPic3", ShowPicture3)
UI_ON_MESSAGE(WM_UI_SIGNED_PICTURE_URL, OnSignedUrls)
UI_END_EVENT_TABLE()

void DlgTempleItemDetail::SetStandardViewer(StandardViewer viewer) {
  // An empty function is replaced by the default, so ShowPicture never calls an empty one.
  TempleItemViewer() = viewer ? std::move(viewer) : StandardViewer(OpenStandardViewer);
}

int DlgTempleItemDetail::NextPictureNumber() { return templeItemPictureCounter; }

DlgTempleItemDetail::DlgTempleItemDetail(const SdkExamItem& item)
    : CAppWindow(L"ExamItemDetail.xml", 255, false), item_(item) {}

DirectUICore::CControlUI* DlgTempleItemDetail::CreateControl(LPCWSTR className) { return CreatePictureTile(className); }

int DlgTempleItemDetail::Show(SdkExamItem item, HWND owner) {
  DlgTempleItemDetail dialog(item);
  // The failure code 2 is the same value OnCloseClick passes to Close.
  if (!dialog.Create(owner, L"", WS_POPUP, 0)) return 2;
  dialog.CenterWindow();
  return static_cast<int>(dialog.ShowModal());
}

// Bounds the record's count to the three tiles, so a negative count gives 0 and 5 gives 3; Init
// relies on this when indexing the image paths.
int DlgTempleItemDetail::PictureCount() const { return std::clamp(item_.nCriterionImageCount, 0, kPictureTiles); }

void DlgTempleItemDetail::Init() {
  signedUrls_.clear();
  // strnlen stops at the array's end, so a field filled to its last byte without a terminator is
  // still read within bounds.
  const std::string explanation(item_.achExplanation, strnlen(item_.achExplanation, sizeof(item_.achExplanation)));
  if (!explanation.empty()) {
    if (DirectUICore::CControlUI* remark = FindControl(L"lbRemark")) {
      remark->SetText(vexbase::Utf8ToWide(explanation));
      remark->SetVisible(true);
    }
  }
  const int count = PictureCount();
  if (count > 0) {
    if (DirectUICore::CControlUI* pictures = FindControl(L"lyPic")) pictures->SetVisible(true);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
      paths.emplace_back(item_.achCriterionImages[i], strnlen(item_.achCriterionImages[i], sizeof(item_.achCriterionImages[i])));
    }
    if (HubletQzSdk* player = GetQzSdkPtr()) player->BatchSignedUrl(&paths, 1, static_cast<int>(VexHandleValue(GetHWND())));
  }
  // Comes last because the height depends on the remark's text and visibility set above.
  OnWindowInit();
}

void DlgTempleItemDetail::OnWindowInit() {
  auto* remark = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"lbRemark"));
  int remarkHeight = 0;
  if (remark && remark->IsVisible()) {
    remarkHeight = RemarkTextHeight(remark, kWidth - 40);
    remark->SetFixedHeight(remarkHeight);
  }
  // Room for pictures is reserved from the item's count, before any address arrives. A remark 40
  // high with pictures gives 110 + 40 + 112 = 262.
  const int height = kBaseHeight + remarkHeight + (PictureCount() > 0 ? kPicturesHeight : 0);
  ResizeClient(kWidth, height);
  CenterWindow();
}

LRESULT DlgTempleItemDetail::OnSignedUrls(WPARAM, LPARAM, bool& handled) {
  handled = true;
  std::vector<std::string> urls;
  if (HubletQzSdk* player = GetQzSdkPtr()) player->BatchSignedUrl(&urls, 0, 0);
  PicLoadQueue::Get().StartLoader();
  if (DirectUICore::CControlUI* pictures = FindControl(L"lyPic")) pictures->SetVisible(true);
  const int64_t seconds = vexbase::Clock().WallTimeMs() / 1000;
  for (size_t i = 0; i < urls.size(); ++i) {
    auto* tile = dynamic_cast<CKeepPicUI*>(FindControl(L"pic" + std::to_wstring(i + 1)));
    if (!tile) continue;
    // The counter keeps names apart within one second, and the time keeps them apart between runs,
    // where the counter restarts at 0: for example "1700000000_1_7.png".
    const std::string fileName = std::to_string(seconds) + "_1_" + std::to_string(templeItemPictureCounter++) + ".png";
    tile->SetPicture(fileName.c_str(), urls[i].c_str());
    tile->QueueDownload();
    tile->SetVisible(true);
    if (DirectUICore::CControlUI* button = FindControl(L"btnPic" + std::to_wstring(i + 1))) button->SetVisible(true);
    // Appended in tile order, since the picture buttons pass 0, 1 and 2 as indexes into this list.
    signedUrls_.push_back(vexbase::Utf8ToWide(urls[i]));
  }
  return 1;
}

void DlgTempleItemDetail::ShowPicture(int start) { TempleItemViewer()(GetHWND(), signedUrls_, start); }

}  // namespace inspection
