/*
 * Shows the device list's filter popup and gathers its choices. Init builds the store tag options,
 * hides the store state for companies without it and checks the boxes that match the members.
 * Clicks write straight into the members and the shared tag, so nothing is left to collect on
 * apply, and a caller has to look at the closing code before it uses the members.
 */
#include "ui/pickers/screen_dev_list_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/dialog_builder.h>

#include <algorithm>
#include <vector>

#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

// The position is the filter value: a cameraFilter of 2 checks L"CbIpcOffline". The order must not
// change.
constexpr const wchar_t* kCameraBoxes[3] = {L"CbIpcAll", L"CbIpcOnline", L"CbIpcOffline"};
constexpr const wchar_t* kStoreBoxes[3] = {L"CbStoreAll", L"CbStorecOpen", L"CbStorecUnopen"};
constexpr size_t kTagTooltipFrom = 9;  // names longer than 8 characters

DirectUICore::CCheckBoxUI* NewTagOption(DirectUICore::CDialogBuilder& builder, bool& built, uint64_t tag,
                                        const std::wstring& text) {
  // The layout file is named only until a first control is built; later calls reuse the builder's
  // parsed layout. The flag therefore belongs to one builder and has to live as long as it does.
  DirectUICore::CControlUI* control = built ? builder.Create() : builder.Create(L"STORE_TAG_OPTION.xml");
  built = built || control;
  auto* option = dynamic_cast<DirectUICore::CCheckBoxUI*>(control);
  if (!option) {
    delete control;
    return nullptr;
  }
  option->SetTag(tag);
  option->SetText(text);
  if (text.size() >= kTagTooltipFrom) {
    option->SetToolTip(text);
    option->SetToolTipWidth(512);
  }
  return option;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CScreenDevListDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnApply", OnApply)
UI_ON_NOTIFY(L"click", L"CbIpcAll", OnCamera)
UI_ON_NOTIFY(L"click", L"CbIpcOnline", OnCamera)
UI_ON_NOTIFY(L"click", L"CbIpcOffline", OnCamera)
UI_ON_NOTIFY(L"click", L"CbStoreAll", OnStore)
UI_ON_NOTIFY(L"click", L"CbStorecOpen", OnStore)
UI_ON_NOTIFY(L"click", L"CbStorecUnopen", OnStore)
UI_ON_NOTIFY(L"selectchanged", L"ckStoreTag", OnTag)
UI_END_EVENT_TABLE()

CScreenDevListDlg::CScreenDevListDlg(const DirectUICore::UIString& layout) : CAppWindow(layout, 255, false) {}

int32_t& CScreenDevListDlg::ChosenStoreTag() {
  static int32_t tag = 0;
  return tag;
}

void CScreenDevListDlg::BuildTagOptions() {
  auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"lyStoreTag"));
  if (!tiles) return;
  std::vector<SdkStoreTagInfo> tags;
  if (HubletMain* main = GetMainPtr()) main->GetStoreTagList2(&tags);
  tiles->RemoveAll();
  DirectUICore::CDialogBuilder builder;
  bool built = false;
  std::vector<DirectUICore::CCheckBoxUI*> options{NewTagOption(builder, built, 0, LangText("STRING_ALL_AEP"))};
  for (const SdkStoreTagInfo& tag : tags) {
    // The cast through uint32_t stops sign extension: id -1 is stored as 0xFFFFFFFF, and the cast
    // back to int32_t below gives -1 again.
    options.push_back(NewTagOption(builder, built, static_cast<uint64_t>(static_cast<uint32_t>(tag.nTagId)),
                                   Utf8ToCString(vexbase::FieldText(tag.achTagName).c_str())));
  }
  // Options that could not be built are null and must go before the loops below use them.
  options.erase(std::remove(options.begin(), options.end(), nullptr), options.end());
  for (DirectUICore::CCheckBoxUI* option : options) tiles->Add(option);
  for (DirectUICore::CCheckBoxUI* option : options) {
    if (static_cast<int32_t>(option->GetTag()) == ChosenStoreTag()) option->SetCheck(true, false);
  }
}

void CScreenDevListDlg::CheckBox(const wchar_t* const (&names)[3], int value) {
  // Other values would index outside the three names; they check nothing.
  if (value < 0 || value > 2) return;
  if (auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(names[value]))) box->SetCheck(true, false);
}

void CScreenDevListDlg::Init() {
  BuildTagOptions();
  HubletLogin* login = GetLoginPtr();
  // Without a login, or for a kind other than 2, the store filter is reset before the boxes are
  // checked, so a value left from before cannot filter by a row the user cannot see.
  if (!login || login->GetCompanyKind() != 2) {
    if (DirectUICore::CControlUI* label = FindControl(L"lbStoreState")) label->SetVisible(false);
    if (DirectUICore::CControlUI* row = FindControl(L"lyStoreState")) row->SetVisible(false);
    storeFilter = 0;
    ResizeClient(600, 460);
    CenterWindow();
  }
  CheckBox(kCameraBoxes, cameraFilter);
  CheckBox(kStoreBoxes, storeFilter);
}

// The box's tag becomes the filter value, so the tags in the layout must follow the order of
// kCameraBoxes.
void CScreenDevListDlg::OnCamera(DirectUICore::TNotifyUI& msg) { cameraFilter = static_cast<int32_t>(msg.sender->GetTag()); }

void CScreenDevListDlg::OnStore(DirectUICore::TNotifyUI& msg) { storeFilter = static_cast<int32_t>(msg.sender->GetTag()); }

void CScreenDevListDlg::OnTag(DirectUICore::TNotifyUI& msg) {
  auto* option = dynamic_cast<DirectUICore::CCheckBoxUI*>(msg.sender);
  // An option that has lost its check is ignored; otherwise its tag could replace the newly chosen
  // one.
  if (option && option->GetCheck()) ChosenStoreTag() = static_cast<int32_t>(option->GetTag());
}
