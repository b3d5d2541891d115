/*
 * Links tiles and guides by their position in the store's guide list, which is read again from the
 * business layer for filling, picking and confirming. Init builds the tiles and marks the first; a
 * click moves the mark to the index in the picture's tag; OK takes the guide at selected_, writes
 * the customer's id into it and hands it over. Since the list can differ between two reads, an
 * index is checked against the fresh list before it is used.
 */
#include "recognition/faces/face_guide_dlg.h"

#include <apigate/face_list_api.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/dialog_builder.h>

#include <cstring>
#include <cwchar>
#include <vector>

#include "base/stores/org_tree_cache.h"
#include "recognition/faces/face_shop_texts.h"
#include "ui/pictures/download_pic_ui.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr DWORD kFaceGuideMark = 0xFFFF860D;

// Without the business layer the list is empty, which callers treat like a store without guides.
std::vector<SdkFaceUserGuideInfo> CachedFaceGuides(int storeId) {
  std::vector<SdkFaceUserGuideInfo> guides;
  if (HubletMain* main = GetMainPtr()) main->GetFaceUserGuideData(storeId, &guides);
  return guides;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CFaceGuideDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"btnCannel", OnCancel)
UI_ON_NOTIFY(L"click", L"btnOk", OnGuideOk)
UI_ON_NOTIFY(L"click", L"picItemFace", OnGuidePick)
UI_END_EVENT_TABLE()

CFaceGuideDlg::CFaceGuideDlg(int storeId, const std::string& userId)
    : CAppWindow(kLayout, 255, false), storeId_(storeId), userId_(userId),
      tiles_(std::make_unique<DirectUICore::CDialogBuilder>()) {}

// Defined here because the header only forward-declares CDialogBuilder, and the unique_ptr needs
// the complete type to delete it.
CFaceGuideDlg::~CFaceGuideDlg() = default;

DirectUICore::CControlUI* CFaceGuideDlg::CreateControl(LPCWSTR className) {
  if (className && std::wcscmp(className, L"DownLoadPic") == 0) return new CDownLoadPicUI();
  return nullptr;
}

void CFaceGuideDlg::Init() {
  FillGuides();
  // -1 stands for "no tile marked yet". With an empty list this call does nothing and selected_
  // stays -1, which OnGuideOk refuses.
  SelectGuide(-1, 0);
}

void CFaceGuideDlg::FillGuides() {
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  CGroup* store = cache ? cache->FindStore(storeId_) : nullptr;
  auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"ttFaceGuide"));
  if (!store || !tiles) return;
  if (DirectUICore::CControlUI* name = FindControl(L"lbStore")) name->SetText(store->name);
  HubletCfg* config = GetConfigPtr();
  const std::vector<SdkFaceUserGuideInfo> guides = CachedFaceGuides(storeId_);
  for (size_t i = 0; i < guides.size(); ++i) {
    DirectUICore::CControlUI* tile =
        tilesParsed_ ? tiles_->Create(this, &pm_) : tiles_->Create(kTileLayout, this, &pm_);
    tilesParsed_ = tilesParsed_ || tile != nullptr;
    auto* box = dynamic_cast<DirectUICore::CContainerUI*>(tile);
    if (!box) continue;
    tiles->Add(box);
    // Every picture carries its tile's index, with or without a picture
    // address, so a click always picks the guide it shows.
    auto* picture = dynamic_cast<CDownLoadPicUI*>(box->FindSubControl(L"picItemFace"));
    if (picture) {
      picture->SetTag(i);
      const std::string url = vexbase::FieldText(guides[i].img_url);
      if (!url.empty() && config) {
        picture->SetUrl(url);
        picture->SetLocalFile(config->GetFacePicPath() +
                              faceshop::PictureFileName("guide_" + vexbase::FieldText(guides[i].user_id), ".jpg"));
      }
      // A tile still waiting for (or without) its picture stays choosable.
      picture->SetEnabled(true);
    }
    if (DirectUICore::CControlUI* name = box->FindSubControl(L"lbPicItemName")) {
      const std::string text = vexbase::FieldText(guides[i].name);
      name->SetText(text.empty() ? L"-" : Utf8ToCString(text.c_str()));
    }
  }
}

void CFaceGuideDlg::SelectGuide(int oldIndex, int newIndex) {
  const std::vector<SdkFaceUserGuideInfo> guides = CachedFaceGuides(storeId_);
  // Picking the marked tile again changes nothing, and an index outside the fresh list is refused,
  // leaving the old mark in place.
  if (guides.empty() || oldIndex == newIndex || newIndex < 0 || newIndex >= static_cast<int>(guides.size())) return;
  auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"ttFaceGuide"));
  // Width 0 takes the border away and 2 draws it, so going from tile 0 to tile 3 clears 0, frames
  // 3 and sets selected_ to 3. An index without a tile is passed over.
  auto mark = [tiles](int index, int width) {
    DirectUICore::CControlUI* tile = tiles && index >= 0 ? tiles->GetItemAt(index) : nullptr;
    if (!tile) return;
    tile->SetBorderColor(kFaceGuideMark);
    tile->SetBorderSize(width);
    tile->Invalidate();
  };
  mark(oldIndex, 0);
  mark(newIndex, 2);
  selected_ = newIndex;
}

void CFaceGuideDlg::OnGuidePick(DirectUICore::TNotifyUI& msg) {
  if (msg.sender) SelectGuide(selected_, static_cast<int>(msg.sender->GetTag()));
}

void CFaceGuideDlg::OnGuideOk(DirectUICore::TNotifyUI&) {
  // Without a chosen guide or a customer id, OK does nothing and the dialog stays open.
  if (selected_ < 0 || userId_.empty()) return;
  const std::vector<SdkFaceUserGuideInfo> guides = CachedFaceGuides(storeId_);
  if (selected_ >= static_cast<int>(guides.size())) return;
  SdkFaceUserGuideInfo guide = guides[static_cast<size_t>(selected_)];
  // member_id names the customer the guide is bound to; the other fields go out as the cache gave
  // them.
  vexbase::CopyToField(userId_, guide.member_id, sizeof(guide.member_id));
  if (HubletMain* main = GetMainPtr()) main->SetFaceUserGuide(&guide);
  Close(1);
}
