/*
 * Edits how polling is laid out, either as one-key polling, where each window of a grid gets a
 * group, or as group polling, which has a grid size and a set of groups. Both pages work on copies
 * taken in Init, so cancelling changes nothing in the store. The grid combo is shared and refilled
 * whenever the page changes. Moving groups changes only the window map, from which both lists are
 * then refreshed. OnSave stores group settings at once, while one-key settings go to the device
 * module and the dialog closes when a successful answer arrives as a message.
 */
#include "devices/poll_config_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <algorithm>

#include "devices/tour_dialog_slot.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/custom_wnd_dlg.h"
#include "ui/lang_text.h"

namespace {

// Background of the move buttons with and without a ticked box in the list they take from.
constexpr DWORD kMoveOn = 0xFFFF860D;
constexpr DWORD kMoveOff = 0xFFFFC387;

// The id passes through uint32_t so that a negative one is not widened with sign bits: -1 is kept
// as 0xFFFFFFFF and casting the tag back to int32_t gives -1 again.
DirectUICore::CCheckBoxUI* ConfigBox(const wchar_t* name, const std::wstring& text, int32_t tag) {
  auto* box = new DirectUICore::CCheckBoxUI();
  box->ApplyAttributeList(
      L"height=\"30\" textcolor=\"#FF333333\" textpadding=\"25,0,0,0\" "
      L"normalimage=\"file='CHECKBOX_16.png' dest='0,7,16,23'\" align=\"left\" endellipsis=\"true\"");
  box->SetName(name);
  box->SetText(text);
  box->SetToolTip(text);
  box->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(tag)));
  return box;
}

// Other controls in the list are skipped, and a null list gives no boxes. The order is that of the
// list, which OnLeft needs to match boxes with windows.
std::vector<DirectUICore::CCheckBoxUI*> ConfigBoxes(DirectUICore::CContainerUI* list) {
  std::vector<DirectUICore::CCheckBoxUI*> boxes;
  for (int k = 0; list && k < list->GetCount(); ++k) {
    if (auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(list->GetItemAt(k))) boxes.push_back(box);
  }
  return boxes;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CPollConfigDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnSave", OnSave)
UI_ON_NOTIFY(L"itemselect", L"cbWindows", OnGrid)
UI_ON_NOTIFY(L"click", L"BtnLeft", OnLeft)
UI_ON_NOTIFY(L"click", L"BtnRight", OnRight)
UI_ON_NOTIFY(L"click", L"BtnPollAll", OnAllBox)
UI_ON_NOTIFY(L"click", L"BtnPollGroupAll", OnGroupBox)
UI_ON_NOTIFY(L"click", L"BtnPollSelect", OnWindowBox)
UI_ON_NOTIFY(L"selectchanged", L"cbPoolTypeOnekey", OnOneKeyType)
UI_ON_NOTIFY(L"selectchanged", L"cbPoolTypeGroup", OnGroupType)
UI_END_EVENT_TABLE()

CPollConfigDlg::CPollConfigDlg(const DirectUICore::UIString& layout) : CAppWindow(layout, 255, true) {}

void CPollConfigDlg::Init() {
  // Held while the dialog is open and released on a successful save or when the window is
  // destroyed.
  RegisterTourDialog(TourDialogSlot::kEditing, GetHWND());
  combo_ = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"cbWindows"));
  allGroups_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"vtPollAll"));
  windowList_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"vtPollSelect"));
  groupList_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"vtPollGroupAll"));
  PollGroupStore* store = PollGroupStore::GetInstance();
  const std::vector<PollGroupInfo>& groups = HubletPollGroups();
  oneKey_ = store->oneKeyConfig;
  // With no window bound, a full grid is proposed and the groups are laid into it in order. With
  // three groups, windows 1 to 3 get them and the others keep 0, which marks a free window.
  if (oneKey_.map_count < 1) {
    oneKey_ = SdkPollConfigInfo{};
    oneKey_.win_width = oneKey_.win_height = kMaxSide;
    oneKey_.win_nums = kMaxSide * kMaxSide;
    const size_t bound = std::min(groups.size(), static_cast<size_t>(kPollConfigWindows));
    for (size_t n = 0; n < bound; ++n) oneKey_.win_map[n] = groups[n].group_id;
  }
  store->GetGroupSettings(&groupCopy_);
  // Groups deleted since the last save are dropped first. If that leaves none, all existing groups
  // are chosen, so the page does not open with nothing ticked.
  std::erase_if(groupCopy_.groupIds, [](int32_t id) { return HubletPollGroupById(id) == nullptr; });
  if (groupCopy_.groupIds.empty()) {
    for (const PollGroupInfo& info : groups) groupCopy_.groupIds.insert(info.group_id);
  }
  if (groupCopy_.width < 1) groupCopy_.width = kMaxSide;
  if (groupCopy_.height < 1) groupCopy_.height = kMaxSide;
  // No box is ticked yet, so both move buttons start disabled.
  for (const wchar_t* name : {L"BtnLeft", L"BtnRight"}) {
    if (DirectUICore::CControlUI* button = FindControl(name)) {
      button->SetBkColor(kMoveOff);
      button->SetMouseEnabled(false);
    }
  }
  auto* oneKey = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"cbPoolTypeOnekey"));
  if (oneKey) oneKey->Selected(true, false);
  if (auto* pages = dynamic_cast<DirectUICore::CTabLayoutUI*>(FindControl(L"lyType"))) pages->SelectItem(0);
  HubletCfg* config = GetConfigPtr();
  // Type 1 is one-key polling, as OnOneKeySaved writes it. Any other type, or no configuration
  // object, switches to the group page if the layout has its option.
  if (config && config->GetPollType() == 1) {
    FillCombo(true);
  } else if (auto* group = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"cbPoolTypeGroup"))) {
    group->Selected(true, false);
    if (auto* pages = dynamic_cast<DirectUICore::CTabLayoutUI*>(FindControl(L"lyType"))) pages->SelectItem(1);
    FillCombo(false);
  }
  RefreshAllGroups();
  FillGroupList();
  // Set only after the combo was filled: while it is null, OnGrid does not open the split dialog
  // for the custom entry.
  windows_ = windowList_;
  RebuildWindows();
}

bool CPollConfigDlg::OneKeySelected() const {
  auto* oneKey = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"cbPoolTypeOnekey"));
  return oneKey && oneKey->IsSelected();
}

// Shows the size of the chosen page in the shared combo. Sizes above the maximum are cut in the
// settings themselves, and for one-key polling the window count is recomputed with them.
void CPollConfigDlg::FillCombo(bool oneKey) {
  int32_t& width = oneKey ? oneKey_.win_width : groupCopy_.width;
  int32_t& height = oneKey ? oneKey_.win_height : groupCopy_.height;
  width = std::min(width, kMaxSide);
  height = std::min(height, kMaxSide);
  if (oneKey) oneKey_.win_nums = width * height;
  if (!combo_) return;
  const std::wstring window = LangText("STRING_WINDOW");
  // Filled once, with the square sizes first and the custom entry last. The code below finds the
  // custom entry by that last position.
  if (combo_->GetCount() == 0) {
    for (int tag = 1; tag <= kMaxSide; ++tag) {
      combo_->AddItem((tag == 1 ? L"1" : std::to_wstring(tag) + L"*" + std::to_wstring(tag)) + window,
                      static_cast<uint64_t>(tag));
    }
    combo_->AddItem(LangText("STRING_POLL_CUSTOM"), kCustomEntry);
  }
  // Selecting an entry may notify OnGrid. With `windows_` null, the custom entry is then not
  // mistaken for the user's choice; the pointer is put back at the end.
  DirectUICore::CContainerUI* held = windows_;
  windows_ = nullptr;
  DirectUICore::CControlUI* custom = combo_->GetItemAt(combo_->GetCount() - 1);
  // A square size selects its own entry and gives the custom one its plain text back. Any other
  // size is shown in the custom entry, so width 2 and height 1 reads "2*1" and the word for
  // window.
  if (width == height && width >= 1 && width <= kMaxSide) {
    if (custom) custom->SetText(LangText("STRING_POLL_CUSTOM"));
    combo_->SelectItem(combo_->FindItemByTag(static_cast<uint64_t>(width)), false);
  } else {
    combo_->SelectItem(combo_->GetCount() - 1, false);
    if (custom) custom->SetText(std::to_wstring(width) + L"*" + std::to_wstring(height) + window);
  }
  windows_ = held;
}

// Windows that fall outside a smaller grid must give up their groups, or these would stay bound
// out of sight. Going from 2*2 to a single window clears the entries from index 1 on, and their
// groups can be chosen again.
void CPollConfigDlg::ClearMapFromCount() {
  for (int n = std::max(oneKey_.win_nums, 0); n < kPollConfigWindows; ++n) oneKey_.win_map[n] = 0;
}

void CPollConfigDlg::OnGrid(DirectUICore::TNotifyUI&) {
  if (!combo_) return;
  DirectUICore::CControlUI* item = combo_->GetItemAt(combo_->GetCurSel());
  const int tag = item ? static_cast<int>(item->GetTag()) : 0;
  const bool oneKey = OneKeySelected();
  int32_t& width = oneKey ? oneKey_.win_width : groupCopy_.width;
  int32_t& height = oneKey ? oneKey_.win_height : groupCopy_.height;
  if (tag >= 1 && tag <= kMaxSide) {
    width = height = tag;
  } else if (tag == kCustomEntry) {
    // The split dialog is modal, so it is opened by a posted message after this notification has
    // returned. The size does not change before then.
    if (windows_) {
      ::PostMessageW(GetHWND(), WM_UI_POLL_CONFIG, 0, 0);
      return;
    }
  } else {
    width = height = 2;
  }
  // The group page has no window map, so the new size is all there is to keep.
  if (!oneKey) return;
  oneKey_.win_nums = width * height;
  ClearMapFromCount();
  RefreshAllGroups();
  RebuildWindows();
}

void CPollConfigDlg::OnCustomSplit() {
  const bool oneKey = OneKeySelected();
  int32_t& width = oneKey ? oneKey_.win_width : groupCopy_.width;
  int32_t& height = oneKey ? oneKey_.win_height : groupCopy_.height;
  CCustomWndDlg split;
  split.maximum = kMaxSide;
  split.columns = std::min(width, kMaxSide);
  split.rows = std::min(height, kMaxSide);
  if (split.Create(GetHWND(), L"split", WS_POPUP, 0)) {
    split.CenterWindow();
    // Only a confirmed split changes the size, and its values are clamped to the allowed range
    // again.
    if (split.ShowModal() == 1) {
      width = std::clamp(split.columns, 1, kMaxSide);
      height = std::clamp(split.rows, 1, kMaxSide);
      if (combo_) combo_->SetFocus();
    }
  }
  if (oneKey) {
    oneKey_.win_nums = width * height;
    ClearMapFromCount();
  }
  // Needed after a cancelled split too: the combo still stands on the custom entry and has to
  // return to the one that fits the unchanged size.
  FillCombo(oneKey);
  if (!oneKey) return;
  RefreshAllGroups();
  RebuildWindows();
}

void CPollConfigDlg::RefreshAllGroups() {
  if (!allGroups_) return;
  // The boxes are created once; later calls only show or hide them, so ticks on groups still free
  // survive.
  if (allGroups_->GetCount() == 0) {
    for (const PollGroupInfo& info : HubletPollGroups()) {
      allGroups_->Add(ConfigBox(L"BtnPollAll", HubletPollGroupName(info), info.group_id));
    }
  }
  const int count = std::min(oneKey_.win_nums, kPollConfigWindows);
  for (DirectUICore::CCheckBoxUI* box : ConfigBoxes(allGroups_)) {
    const auto tag = static_cast<int32_t>(box->GetTag());
    // A group already bound to a window is hidden here, so it cannot be given to a second one.
    const bool bound = count >= 1 && std::find(oneKey_.win_map, oneKey_.win_map + count, tag) != oneKey_.win_map + count;
    box->SetVisible(!bound);
    // A hidden box must not stay ticked, or the next OnRight would move its group again.
    if (bound) box->SetCheck(false, false);
  }
}

void CPollConfigDlg::RebuildWindows() {
  if (!windowList_) return;
  windowList_->RemoveAll();
  const int count = std::min(oneKey_.win_nums, kPollConfigWindows);
  // One box for each window, in window order: window i reads map entry i - 1. A free window, or
  // one whose group no longer exists, gets tag 0 and just its number as text.
  for (int i = 1; i <= count; ++i) {
    std::wstring text = LangFormat("STRING_POLL_SCREEN_N", i) + L"  ";
    int32_t tag = 0;
    if (const PollGroupInfo* info = HubletPollGroupById(oneKey_.win_map[i - 1])) {
      text += HubletPollGroupName(*info);
      tag = info->group_id;
    }
    DirectUICore::CCheckBoxUI* box = ConfigBox(L"BtnPollSelect", text, tag);
    if (tag == 0) box->SetToolTip(L"");
    windowList_->Add(box);
  }
}

void CPollConfigDlg::FillGroupList() {
  if (!groupList_) return;
  if (groupList_->GetCount() == 0) {
    // Read before the loop, because the first insertion would make the set look filled and the
    // remaining groups would be left out.
    const bool wasEmpty = groupCopy_.groupIds.empty();
    for (const PollGroupInfo& info : HubletPollGroups()) {
      groupList_->Add(ConfigBox(L"BtnPollGroupAll", HubletPollGroupName(info), info.group_id));
      if (wasEmpty) groupCopy_.groupIds.insert(info.group_id);
    }
  }
  for (DirectUICore::CCheckBoxUI* box : ConfigBoxes(groupList_)) {
    box->SetCheck(groupCopy_.groupIds.count(static_cast<int32_t>(box->GetTag())) != 0, false);
  }
}

// Left takes from the window list, right from the list of free groups; each button is usable only
// while its source list has a ticked box.
void CPollConfigDlg::UpdateMoveButton(bool left) {
  DirectUICore::CControlUI* button = FindControl(left ? L"BtnLeft" : L"BtnRight");
  if (!button) return;
  bool any = false;
  for (DirectUICore::CCheckBoxUI* box : ConfigBoxes(left ? windowList_ : allGroups_)) any = any || box->GetCheck();
  button->SetBkColor(any ? kMoveOn : kMoveOff);
  button->SetMouseEnabled(any);
}

void CPollConfigDlg::OnRight(DirectUICore::TNotifyUI&) {
  const int count = std::min(oneKey_.win_nums, kPollConfigWindows);
  for (DirectUICore::CCheckBoxUI* box : ConfigBoxes(allGroups_)) {
    if (!box->GetCheck()) continue;
    // Each ticked group takes the first free window. With the map 5, 0, 7, 0 and groups 8 and 9
    // ticked the result is 5, 8, 7, 9. A third ticked group finds no place, keeps its tick, and
    // the button stays enabled.
    int32_t* free = std::find(oneKey_.win_map, oneKey_.win_map + count, 0);
    if (free == oneKey_.win_map + count) break;
    *free = static_cast<int32_t>(box->GetTag());
  }
  RefreshAllGroups();
  RebuildWindows();
  UpdateMoveButton(false);
}

void CPollConfigDlg::OnLeft(DirectUICore::TNotifyUI&) {
  const std::vector<DirectUICore::CCheckBoxUI*> boxes = ConfigBoxes(windowList_);
  // Box n stands for window n, as RebuildWindows added them. The freed windows stay where they are
  // and the others do not move up.
  for (size_t n = 0; n < boxes.size() && static_cast<int>(n) < oneKey_.win_nums && n < kPollConfigWindows; ++n) {
    if (boxes[n]->GetCheck()) oneKey_.win_map[n] = 0;
  }
  RefreshAllGroups();
  RebuildWindows();
  UpdateMoveButton(true);
}

// The set follows each tick at once; OnSave reads the set and not the boxes.
void CPollConfigDlg::OnGroupBox(DirectUICore::TNotifyUI& msg) {
  auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(msg.sender);
  if (!box) return;
  const auto id = static_cast<int32_t>(box->GetTag());
  if (box->GetCheck()) {
    groupCopy_.groupIds.insert(id);
  } else {
    groupCopy_.groupIds.erase(id);
  }
}

void CPollConfigDlg::OnWindowBox(DirectUICore::TNotifyUI& msg) {
  auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(msg.sender);
  // Tag 0 is a window without a group: there is nothing to take back, so its tick is removed
  // again.
  if (box && box->GetTag() == 0) box->SetCheck(false, false);
  UpdateMoveButton(true);
}

void CPollConfigDlg::OnOneKeyType(DirectUICore::TNotifyUI& msg) {
  auto* option = dynamic_cast<DirectUICore::COptionUI*>(msg.sender);
  // Only the option that has become selected acts; a change that deselects it is ignored. The
  // combo then switches to this page's own size.
  if (!option || !option->IsSelected()) return;
  if (auto* pages = dynamic_cast<DirectUICore::CTabLayoutUI*>(FindControl(L"lyType"))) pages->SelectItem(0);
  FillCombo(true);
}

void CPollConfigDlg::OnGroupType(DirectUICore::TNotifyUI& msg) {
  auto* option = dynamic_cast<DirectUICore::COptionUI*>(msg.sender);
  if (!option || !option->IsSelected()) return;
  if (auto* pages = dynamic_cast<DirectUICore::CTabLayoutUI*>(FindControl(L"lyType"))) pages->SelectItem(1);
  FillCombo(false);
}

void CPollConfigDlg::OnSave(DirectUICore::TNotifyUI&) {
  if (OneKeySelected()) {
    const int count = std::min(oneKey_.win_nums, kPollConfigWindows);
    // Counted afresh from the visible windows. Groups deleted while the dialog was open are taken
    // out first, so a map naming only such groups counts as empty and is refused with the tip.
    oneKey_.map_count = 0;
    for (int n = 0; n < count; ++n) {
      if (!HubletPollGroupById(oneKey_.win_map[n])) oneKey_.win_map[n] = 0;
      if (oneKey_.win_map[n] != 0) ++oneKey_.map_count;
    }
    if (oneKey_.map_count == 0) {
      ShowNotifyMsg(LangText("STRING_ROTATE_POLL_EMPTY_TIP"), GetHWND());
      return;
    }
    // The dialog stays open here; OnOneKeySaved closes it or reports the failure.
    if (HubletDevice* module = GetDevicePtr()) module->SetPollConfig(&oneKey_);
    return;
  }
  if (groupCopy_.groupIds.empty()) {
    ShowNotifyMsg(LangText("STRING_ROTATE_POLL_EMPTY_TIP"), GetHWND());
    return;
  }
  PollGroupStore* store = PollGroupStore::GetInstance();
  store->SetGroupSettings(groupCopy_);  // writes pollgroupcfg.data
  ReleaseTourDialog(TourDialogSlot::kEditing, GetHWND());
  if (HubletCfg* config = GetConfigPtr()) config->SetPollType(0);
  Close(1);
}

// On an error the dialog stays open with the user's choices. On success the configuration that
// came with the answer is stored, since the dialog's own copy may have been edited after sending;
// that copy serves only when none came.
void CPollConfigDlg::OnOneKeySaved(int error, const SdkPollConfigInfo* sent) {
  if (error != 0) {
    ShowNotifyMsg(LangText("STRING_SET_POLLCONFIG_FAIL_PGP"), GetHWND());
    return;
  }
  PollGroupStore::GetInstance()->oneKeyConfig = sent ? *sent : oneKey_;
  ReleaseTourDialog(TourDialogSlot::kEditing, GetHWND());
  if (HubletCfg* config = GetConfigPtr()) config->SetPollType(1);
  Close(1);
}

LRESULT CPollConfigDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_UI_POLL_CONFIG) {
    OnCustomSplit();
    return 1;
  }
  if (msg == WM_UI_POLL_CONFIG_SET) {
    // lParam is read as a pointer, so the configuration has to stay alive until this message has
    // been handled.
    OnOneKeySaved(static_cast<int>(wParam), reinterpret_cast<const SdkPollConfigInfo*>(lParam));
    return 1;
  }
  // Frees the slot when the window goes away without a save as well; the message still continues
  // to the base class.
  if (msg == WM_DESTROY) ReleaseTourDialog(TourDialogSlot::kEditing, GetHWND());
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}
