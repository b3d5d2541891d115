/*
 * Turns a set of users into check boxes, lets people be found, checked and counted, and turns the
 * boxes back into records when the dialog is saved. SetSelectType stores the caller's lists and
 * builds either one flat tile layout (type 2) or one item for each role group, so the controls
 * that Init looks up must exist by then. While the dialog is open the check boxes themselves hold
 * the selection, and handlers walk the control tree to read it. Each user box carries its user id
 * as its tag, which ties search hits, limit checks and saving together. OnSave rebuilds the result
 * list before it closes with 1.
 */
#include "ui/pickers/user_sel_dlg.h"

#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/menu.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <set>

#include "base/app_context.h"
#include "base/helpers/formats.h"
#include "ui/lang_text.h"
#include "ui/message_box_dlg.h"
#include "ui/pickers/picker_search.h"
#include "base/helpers/pinyin_search.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr DWORD kHitColour = 0xFF2F91F5;
constexpr DWORD kUserColour = 0xFF525252;

std::wstring UserNameOf(const SdkUserInfo& user) { return Utf8ToCString(vexbase::FieldText(user.achRealName).c_str()); }

// Walks the control tree depth first, so the boxes come out in the order they were added. User
// boxes are told apart by their name; a group's own box is named GroupName and is therefore not
// collected. A null or non-container control adds nothing.
void CollectUserBoxes(DirectUICore::CControlUI* control, std::vector<DirectUICore::CCheckBoxUI*>& out) {
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(control);
  if (!container) return;
  for (int index = 0; index < container->GetCount(); ++index) {
    DirectUICore::CControlUI* child = container->GetItemAt(index);
    if (auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(child); box && box->GetName() == L"UserListItem") {
      out.push_back(box);
    } else {
      CollectUserBoxes(child, out);
    }
  }
}

// A type without a title yields null, and SetSelectType then leaves the layout's title as it is.
const wchar_t* UserTitleKey(int type) {
  switch (type) {
    case 1:
    case 2: return L"STRING_SEL_UESR_ULG";
    case 3: return L"STRING_USER_EXAMQUERY";
    case 4: return L"STRING_AUDITUSER_EXAMQUERY";
    case 5: return L"STRING_CONCERN_EVENTQUERY";
    case 6: return L"STRING_PLEASE_SELECT_ASS_USER";
    default: return nullptr;
  }
}

// Builds an unattached box that the caller has to add to a layout. The name "UserListItem" matters
// twice: the event table routes clicks by it, and CollectUserBoxes finds the box by it.
DirectUICore::CCheckBoxUI* NewUserBox(const SdkUserInfo& user, int height, const wchar_t* image) {
  auto* box = new DirectUICore::CCheckBoxUI();
  box->ApplyAttributeList((L"width=\"84\" height=\"" + std::to_wstring(height) +
                           L"\" align=\"left\" textpadding=\"20,0,0,0\" endellipsis=\"true\" normalimage=\"" + image + L"\"")
                              .c_str());
  const std::wstring name = UserNameOf(user);
  box->SetText(name);
  box->SetToolTip(name);
  box->SetName(L"UserListItem");
  // The id passes through uint32_t so that a negative one is not sign-extended: -1 becomes
  // 0xFFFFFFFF, not sixty-four set bits. Code that compares an id with a tag has to use the same
  // two casts.
  box->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(user.dwUserId)));
  box->SetTextColor(kUserColour);
  return box;
}

constexpr int kUserColumns = 6;

// The widest name of the boxes the tiles hold, in their own font, with the
// room left of it for the box's mark.
int WidestUserBox(DirectUICore::CContainerUI& tiles) {
  int widest = 0;
  DirectUICore::CPaintManagerUI* manager = tiles.GetManager();
  // Without a paint manager there is no font to measure with; a width of 0 makes FitUserColumns
  // keep its six columns.
  if (!manager) return widest;
  for (int index = 0; index < tiles.GetCount(); ++index) {
    auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(tiles.GetItemAt(index));
    if (!box) continue;
    const vexgfx::Rect text =
        vexgfx::MeasureTextLine(vexbase::WideToUtf8(box->GetText()), manager->GetFont(box->GetFont()));
    const RECT padding = box->GetTextPadding();
    widest = std::max(widest, text.Width() + padding.left + padding.right);
  }
  return widest;
}

// Six columns hold names of a few Chinese characters; a longer name would
// be cut in its cell while the row beside it stays empty. The tiles take
// the most columns, six at the most, whose cells hold their widest name
// whole, and `sized` (the tiles, or the group item holding them) the
// height of that many rows: `base` pixels for the first, `pitch` for each
// further one.
void FitUserColumns(DirectUICore::CTileLayoutUI& tiles, DirectUICore::CControlUI& sized, int pitch, int base) {
  const int width = tiles.GetWidth();
  const int gap = tiles.GetChildPadding();
  const int widest = WidestUserBox(tiles);
  // Starts at six and drops a column while the cells are narrower than the widest name. With width
  // 600, gap 15 and a widest name of 100, six columns give (600 - 75) / 6 = 87, too narrow, and
  // five give (600 - 60) / 5 = 108, so five stay. The loop stops at one column, which also keeps
  // the divisor above zero.
  int columns = kUserColumns;
  while (columns > 1 && (width - (columns - 1) * gap) / columns < widest) --columns;
  // This runs inside a size handler, so the column count and the height are written only when they
  // differ; writing them each time could set off layout again and again.
  if (tiles.GetColumns() != columns) tiles.SetColumns(columns);
  const int count = tiles.GetCount();
  // Integer division counts the rows after the first. With 13 users in 5 columns, pitch 33 and
  // base 63, it is 12 / 5 = 2 further rows and 2 * 33 + 63 = 129. An empty set gets one pitch less
  // than the base, here 30.
  const int height = count == 0 ? base - pitch : (count - 1) / columns * pitch + base;
  if (sized.GetFixedHeight() != height) sized.SetFixedHeight(height);
}

// The handler keeps references to both controls, so `sized` must live as long as `tiles` can still
// be resized. That holds for the two uses here: it is the tiles themselves or the item that
// contains them.
void FitUserColumnsOnResize(DirectUICore::CTileLayoutUI& tiles, DirectUICore::CControlUI& sized, int pitch, int base) {
  tiles.AddSizeHandler([&tiles, &sized, pitch, base](DirectUICore::CControlUI&) {
    FitUserColumns(tiles, sized, pitch, base);
  });
}

}  // namespace

// Some names here are set in code and must stay equal to it: "UserItem" is given to the menu
// entries in OnSearch, "UserListItem" to the boxes in NewUserBox.
UI_BEGIN_EVENT_TABLE(CUserSelDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnSave", OnSave)
UI_ON_NOTIFY(L"click", L"BtnSearch", OnSearch)
UI_ON_NOTIFY(L"return", L"EditSearch", OnSearch)
UI_ON_NOTIFY(L"setfocus", L"EditSearch", OnSearchFocus)
UI_ON_NOTIFY(L"killfocus", L"EditSearch", OnSearchBlur)
UI_ON_NOTIFY(L"itemclick", L"UserItem", OnHit)
UI_ON_NOTIFY(L"click", L"GroupName", OnGroupBox)
UI_ON_NOTIFY(L"click", L"UserListItem", OnUserBox)
UI_END_EVENT_TABLE()

CUserSelDlg::CUserSelDlg(const DirectUICore::UIString& layout) : CAppWindow(layout, 255, false) {}

// A control the layout lacks leaves its pointer null, which the methods using these pointers check
// for.
void CUserSelDlg::Init() {
  search_ = FindControl(L"EditSearch");
  title_ = FindControl(L"lbTitle");
  container_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"UserContainer"));
}

// Call it after Init has run and once per dialog, because items are appended to the container
// without emptying it first. The meaning of the lists depends on the type. For type 2, `users` are
// the people offered and `values` the ids already chosen. For other types the groups offer the
// people, `users` are those already chosen, and `values` holds one flag per group, by position.
void CUserSelDlg::SetSelectType(int type, std::vector<UserRoleGroup> groups, std::vector<SdkUserInfo> users,
                                std::vector<int32_t> values) {
  if (const wchar_t* key = UserTitleKey(type); key && title_) title_->SetText(key);
  selectType = type;
  roleGroups = std::move(groups);
  chosenUsers = std::move(users);
  idsOrFlags = std::move(values);
  if (type == 2) {
    InitUserLayout();
    return;
  }
  for (size_t index = 0; index < roleGroups.size(); ++index) AddUserItem(roleGroups[index], static_cast<int>(index));
}

// Reads chosenUsers as the offered people and idsOrFlags as the checked ids, so both must be
// filled before the call.
void CUserSelDlg::InitUserLayout() {
  if (!container_) return;
  auto* tiles = new DirectUICore::CTileLayoutUI();
  tiles->ApplyAttributeList(L"name=\"UserLayout\" columns=\"6\" childpadding=\"15\" padding=\"15,0,0,0\"");
  for (const SdkUserInfo& user : chosenUsers) {
    DirectUICore::CCheckBoxUI* box = NewUserBox(user, 16, L"file='CHECK_BOX.png' dest='0,2,12,14'");
    const bool chosen = std::find(idsOrFlags.begin(), idsOrFlags.end(), user.dwUserId) != idsOrFlags.end();
    box->SetCheck(chosen, false);
    tiles->Add(box);
  }
  const int count = static_cast<int>(chosenUsers.size());
  // A first height for six columns, which the size handler corrects once the real width is known.
  // Twelve users give 11 / 6 = 1 further row, so 31 + 62 = 93. The 31 and 62 must match the pitch
  // and base handed to the handler.
  tiles->SetFixedHeight(count == 0 ? 31 : (count - 1) / kUserColumns * 31 + 62);
  FitUserColumnsOnResize(*tiles, *tiles, 31, 62);
  container_->Add(tiles);
}

// Adds one group item: the group's own box and a tile layout with its users. A user who belongs to
// several groups gets a box in each of them, and all of these start checked if the user was
// chosen.
void CUserSelDlg::AddUserItem(const UserRoleGroup& group, int index) {
  if (!container_) return;
  // The layout file is named until one item was built from it; later items come from the same
  // builder without naming it. A failed creation leaves itemBuilt_ false, so the next group names
  // the file again.
  DirectUICore::CControlUI* item = itemBuilt_ ? itemBuilder_.Create() : itemBuilder_.Create(L"USER_SEL_ITEM.xml");
  itemBuilt_ = itemBuilt_ || item;
  auto* itemBox = dynamic_cast<DirectUICore::CContainerUI*>(item);
  // Reached with null as well as with an item of the wrong kind; deleting null does nothing, and
  // the item has no parent yet that could own it.
  if (!itemBox) {
    delete item;
    return;
  }
  item->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(group.role.dwRoleAutoId)));
  if (auto* groupBox = dynamic_cast<DirectUICore::CCheckBoxUI*>(itemBox->FindSubControl(L"GroupName"))) {
    const std::wstring name = Utf8ToCString(vexbase::FieldText(group.role.achRolesName).c_str());
    groupBox->SetText(name);
    groupBox->SetToolTip(name);
    // The tag is the group's position, not its role id, because OnGroupBox uses it as the index
    // into idsOrFlags.
    groupBox->SetTag(static_cast<uint64_t>(index));
    // The flag list may be shorter than the group list; a group without a flag starts unchecked.
    const bool flagged = index >= 0 && static_cast<size_t>(index) < idsOrFlags.size() && idsOrFlags[static_cast<size_t>(index)] > 0;
    groupBox->SetCheck(flagged, false);
  }
  if (auto* tiles = dynamic_cast<DirectUICore::CTileLayoutUI*>(itemBox->FindSubControl(L"UserLayout"))) {
    for (const SdkUserInfo& user : group.users) {
      DirectUICore::CCheckBoxUI* box = NewUserBox(user, 20, L"file='CHECK_BOX.png' dest='0,4,12,16'");
      const bool chosen = std::any_of(chosenUsers.begin(), chosenUsers.end(),
                                      [&user](const SdkUserInfo& held) { return held.dwUserId == user.dwUserId; });
      box->SetCheck(chosen, false);
      tiles->Add(box);
    }
    // The whole item is resized, not just the tiles, since it also has to hold the group's own
    // box. Pitch and base equal the 33 and 63 used for the first height below.
    FitUserColumnsOnResize(*tiles, *item, 33, 63);
  }
  const int count = static_cast<int>(group.users.size());
  item->SetFixedHeight(count == 0 ? 30 : (count - 1) / kUserColumns * 33 + 63);
  container_->Add(item);
}

// Collects afresh on each call, so the list reflects the tree at that moment. Without a container
// it is empty.
std::vector<DirectUICore::CCheckBoxUI*> CUserSelDlg::UserBoxes() const {
  std::vector<DirectUICore::CCheckBoxUI*> boxes;
  CollectUserBoxes(container_, boxes);
  return boxes;
}

// Climbs from the group's box to the ancestor that sits directly in the container, which is the
// group's item, and collects below it. A control outside the container ends the climb at null and
// yields no boxes.
std::vector<DirectUICore::CCheckBoxUI*> CUserSelDlg::GroupUserBoxes(DirectUICore::CControlUI* groupBox) const {
  std::vector<DirectUICore::CCheckBoxUI*> boxes;
  DirectUICore::CControlUI* item = groupBox;
  while (item && item->GetParent() != container_) item = item->GetParent();
  if (item) CollectUserBoxes(item, boxes);
  return boxes;
}

int CUserSelDlg::CountSelected() const {
  int count = 0;
  for (DirectUICore::CCheckBoxUI* box : UserBoxes()) count += box->GetCheck() ? 1 : 0;
  return count;
}

// Modal, so the handler that called it goes on only after the message was closed. The main window
// owns the message if there is one, else this dialog.
void CUserSelDlg::ShowLimitMessage() {
  CMessageBoxDlg box(L"MSG_NOTIFY_DLG.xml", false);
  AppContext* context = GetAppContext();
  HWND owner = context && context->hMainWnd ? context->hMainWnd : GetHWND();
  box.SetMsgInfo(MsgBoxParam{LangFormat("STRING_POLL_USE_LIMIT_TIP", pickLimit), LangText("STRING_TIP"), owner, 0});
  if (!box.Create(owner, LangText("STRING_TIP").c_str(), WS_POPUP, 0)) return;
  box.CenterWindow();
  box.ShowModal();
}

void CUserSelDlg::OnSearch(DirectUICore::TNotifyUI&) {
  ::SetFocus(GetHWND());
  const std::wstring text = TrimmedText(search_);
  if (text.empty()) return;
  // Text with a non-ASCII character is looked up as a plain part of the name; pure ASCII text goes
  // through the pinyin match, the one case that needs the table loaded.
  const bool exact = HasNonAsciiChar(text);
  if (!exact) LoadPinyinTable();
  std::vector<const SdkUserInfo*> candidates;
  if (selectType == 2) {
    for (const SdkUserInfo& user : chosenUsers) candidates.push_back(&user);
  } else {
    for (const UserRoleGroup& group : roleGroups) {
      for (const SdkUserInfo& user : group.users) candidates.push_back(&user);
    }
  }
  // Someone in several groups is a candidate several times; the set lets the first one through, so
  // the menu lists each id once.
  std::set<int32_t> seen;
  std::vector<const SdkUserInfo*> hits;
  for (const SdkUserInfo* user : candidates) {
    const std::wstring name = UserNameOf(*user);
    const bool match = exact ? name.find(text) != std::wstring::npos : IsSearchMatch(name, text);
    if (match && seen.insert(user->dwUserId).second) hits.push_back(user);
  }
  if (hits.empty() || !search_) return;
  auto* menu = new DirectUICore::CMenuWnd(L"DEFAULT_MENU_CONFIG.xml", &pm_);
  if (!menu->CreateMenu(GetHWND())) {
    delete menu;
    return;
  }
  for (const SdkUserInfo* user : hits) {
    // The entry carries the id in the same form as the box tags, so OnHit can compare the two
    // directly.
    menu->AddItem(L"UserItem", UserNameOf(*user), 35, static_cast<uint64_t>(static_cast<uint32_t>(user->dwUserId)));
  }
  menu->SetMaxHeight(360);
  const RECT& pos = search_->GetPos();
  // GetPos is relative to the window's client area while the menu is placed on the screen, so the
  // lower left corner of the search field has to be converted.
  POINT corner{pos.left, pos.bottom};
  ClientToScreen(GetHWND(), &corner);
  menu->ShowAt(corner);
}

// The hint is ordinary text in the field, so it is cleared only when the content equals it; text
// typed earlier survives a new focus.
void CUserSelDlg::OnSearchFocus(DirectUICore::TNotifyUI&) {
  if (search_ && TrimmedText(search_) == LangText("STRING_INPUT_KEY_UGP")) search_->SetText(L"");
}

void CUserSelDlg::OnSearchBlur(DirectUICore::TNotifyUI&) {
  if (search_ && search_->GetText().empty()) search_->SetText(LangText("STRING_INPUT_KEY_UGP"));
}

// Moves the view only if the box lies outside the visible area, with 16 pixels to spare. An area
// ending at 400 and a box starting at 450 scroll by 66. A box that is partly visible is left where
// it is.
void CUserSelDlg::ScrollTo(DirectUICore::CControlUI* box) {
  if (!container_ || !box) return;
  const RECT& area = container_->GetPos();
  const RECT& pos = box->GetPos();
  SIZE scroll = container_->GetScrollPos();
  if (pos.top > area.bottom) {
    scroll.cy += pos.top - area.bottom + 16;
  } else if (pos.bottom < area.top) {
    scroll.cy -= area.top - pos.bottom + 16;
  } else {
    return;
  }
  container_->SetScrollPos(scroll);
}

// Marks the found user by colour and leaves the checks alone. Every box is recoloured, which also
// clears the previous hit; a user in several groups lights up in each, and the view goes to the
// first.
void CUserSelDlg::OnHit(DirectUICore::TNotifyUI& msg) {
  const uint64_t id = msg.sender ? msg.sender->GetTag() : 0;
  DirectUICore::CControlUI* first = nullptr;
  for (DirectUICore::CCheckBoxUI* box : UserBoxes()) {
    const bool hit = box->GetTag() == id;
    box->SetTextColor(hit ? kHitColour : kUserColour);
    if (hit && !first) first = box;
  }
  ScrollTo(first);
}

void CUserSelDlg::OnGroupBox(DirectUICore::TNotifyUI& msg) {
  auto* groupBox = dynamic_cast<DirectUICore::CCheckBoxUI*>(msg.sender);
  if (!groupBox) return;
  const uint64_t index = groupBox->GetTag();
  if (index < idsOrFlags.size()) idsOrFlags[index] = groupBox->GetCheck() ? 1 : 0;
  const std::vector<DirectUICore::CCheckBoxUI*> boxes = GroupUserBoxes(groupBox);
  // Under a limit the boxes are checked one by one, and those already checked are skipped since
  // CountSelected has included them. With a limit of 5, three checked boxes and a group of four
  // unchecked ones, two more are checked and the third brings up the message. A limit of 0 or less
  // means none.
  if (pickLimit > 0 && groupBox->GetCheck()) {
    int count = CountSelected();
    for (DirectUICore::CCheckBoxUI* box : boxes) {
      if (box->GetCheck()) continue;
      if (count + 1 > pickLimit) {
        ShowLimitMessage();
        return;
      }
      ++count;
      box->SetCheck(true, false);
    }
    return;
  }
  for (DirectUICore::CCheckBoxUI* box : boxes) box->SetCheck(groupBox->GetCheck(), false);
}

// The count includes the box just clicked, so exceeding the limit is undone by unchecking that one
// box. Unchecking can't exceed a limit and returns early.
void CUserSelDlg::OnUserBox(DirectUICore::TNotifyUI& msg) {
  auto* clicked = dynamic_cast<DirectUICore::CCheckBoxUI*>(msg.sender);
  if (!clicked || pickLimit <= 0 || !clicked->GetCheck()) return;
  int count = 0;
  for (DirectUICore::CCheckBoxUI* box : UserBoxes()) {
    if (!box->GetCheck()) continue;
    if (selectType == 2) {
      const bool listed = std::any_of(chosenUsers.begin(), chosenUsers.end(), [box](const SdkUserInfo& user) {
        return static_cast<uint64_t>(static_cast<uint32_t>(user.dwUserId)) == box->GetTag();
      });
      if (!listed) continue;
    }
    ++count;
  }
  if (count > pickLimit) {
    clicked->SetCheck(false, false);
    ShowLimitMessage();
  }
}

void CUserSelDlg::OnSave(DirectUICore::TNotifyUI&) {
  if (selectType == 2) {
    // For type 2 the ids that came in as the preset are replaced by the checked ones; chosenUsers
    // remains the offered list.
    idsOrFlags.clear();
    for (DirectUICore::CCheckBoxUI* box : UserBoxes()) {
      const bool listed = std::any_of(chosenUsers.begin(), chosenUsers.end(), [box](const SdkUserInfo& user) {
        return static_cast<uint64_t>(static_cast<uint32_t>(user.dwUserId)) == box->GetTag();
      });
      if (box->GetCheck() && listed) idsOrFlags.push_back(static_cast<int32_t>(box->GetTag()));
    }
  } else {
    chosenUsers.clear();
    std::set<uint64_t> taken;
    for (DirectUICore::CCheckBoxUI* box : UserBoxes()) {
      // The check state is tested before the id is recorded. In the other order, an unchecked box
      // in one group would take the id and hide the same user's checked box in another.
      if (!box->GetCheck() || !taken.insert(box->GetTag()).second) continue;
      // The record is rebuilt from the box alone: the id from its tag, the real name from its
      // text. The other fields stay zero, so a caller needing more must look the user up by id.
      SdkUserInfo user{};
      user.dwUserId = static_cast<int32_t>(box->GetTag());
      vexbase::CopyToField(vexbase::WideToUtf8(box->GetText()), user.achRealName, sizeof(user.achRealName));
      chosenUsers.push_back(user);
    }
  }
  Close(1);
}
