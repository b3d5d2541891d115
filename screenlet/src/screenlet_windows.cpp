/*
 * Builds the launcher's windows from layout texts held in the program and turns clicks into work
 * for CMainLogic. The event tables route notifications by control name, so a name in a layout must
 * agree with its table entry and its FindControl calls. A tile stands in WndLayout at its
 * monitor's index and its buttons carry that index as their tag; the click handlers read it back
 * to post a command or open a dialog. RefreshTile draws a tile from the logic's present state, so
 * a handler changes the data first and refreshes afterwards.
 */
#include "screenlet_windows.h"

#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/edit.h>
#include <vexor/directui/label.h>

#include "installer_lang.h"

namespace {

// WndLayout starts empty; AddTile fills it at run time, one child per monitor. The caption height
// of 70 equals the height of the header row.
const wchar_t kMainLayout[] = LR"(<Window size="1000,600" mininfo="1000,600" caption="0,0,0,70">
  <Font id="0" name="微软雅黑" size="14" default="true"/>
  <Font id="1" name="微软雅黑" size="16" bold="true"/>
  <VerticalLayout bkcolor="#FFF4F4F4">
    <HorizontalLayout height="70" bkcolor="#FFFFFFFF" inset="20,0,10,0">
      <Label width="200" height="24" padding="0,22,0,22" text="霁川智能电视墙" font="1" textcolor="#FF525252"/>
      <Control/>
      <Button name="BtnInitAll" width="80" height="30" padding="0,20,15,20" text="初始化" textcolor="#FFFF860D" bordercolor="#FFFF860D" bordersize="1"/>
      <Button name="BtnPostAll" width="80" height="30" padding="0,20,0,20" text="一键投屏" textcolor="#FFFF860D" bordercolor="#FFFF860D" bordersize="1"/>
      <HorizontalLayout width="90" height="16" padding="0,10,0,10" childpadding="10">
        <Control/>
        <Button name="BtnMin" width="16" tooltip="最小化" text="-" textcolor="#FF525252"/>
        <Button name="BtnClose" width="16" tooltip="关闭" text="×" textcolor="#FF525252"/>
      </HorizontalLayout>
    </HorizontalLayout>
    <TileLayout name="WndLayout" columns="3" childpadding="20" padding="20,20,20,0" vscrollbar="true"/>
  </VerticalLayout>
</Window>)";

// HtNoneData and HtHaveData are alternatives, and RefreshTile shows one of them. A button ending
// in "Pre" and the one with the same name less "Pre" must share a parent, since Notify looks for
// the partner there. Both halves fill the tile's height of 150: 57 + 36 + 57 around the add
// button, and three buttons of 50 at the right.
const wchar_t kTileLayout[] = LR"(<Window><VerticalLayout name="WndItem" height="150" bkcolor="#FFFFFFFF">
  <HorizontalLayout name="HtNoneData" inset="0,57,0,57">
    <Control/>
    <Button name="BtnAddAccountPre" width="36" height="36" text="+" textcolor="#FFFF860D"/>
    <Button name="BtnAddAccount" width="130" height="36" text="添加账号" textcolor="#FFFF860D" visible="false"/>
    <Control/>
  </HorizontalLayout>
  <HorizontalLayout name="HtHaveData" visible="false">
    <VerticalLayout>
      <Label name="LbState" textcolor="#FFFF860D" align="center" font="1"/>
      <Label height="18" padding="0,0,0,5" text="账号名称" align="center"/>
      <Label name="LbAccount" height="18" align="center" endellipsis="true"/>
      <HorizontalLayout height="34" padding="0,5,0,5">
        <HorizontalLayout name="HtOpAccount" visible="false">
          <Control/>
          <Button name="BtnEidtUserPre" width="34" padding="0,0,20,0" text="✎"/>
          <Button name="BtnEidtUser" width="63" padding="0,0,5,0" text="编辑" visible="false"/>
          <Button name="BtnDelUserPre" width="34" padding="20,0,0,0" text="✕"/>
          <Button name="BtnDelUser" width="63" padding="5,0,0,0" text="删除" visible="false"/>
          <Control/>
        </HorizontalLayout>
      </HorizontalLayout>
    </VerticalLayout>
    <Control width="1" bkcolor="#FFF4F4F4"/>
    <VerticalLayout width="50">
      <Button name="BtnLogin" height="50" text="启动"/>
      <Button name="BtnPost" height="50" text="投屏"/>
      <Button name="BtnBack" height="50" text="返回"/>
    </VerticalLayout>
  </HorizontalLayout>
</VerticalLayout></Window>)";

// VtUserTip stays hidden until a save finds an empty field. The three edit names must match
// kScreenletFields, which drives their placeholders and checks.
const wchar_t kAccountLayout[] = LR"(<Window size="300,330" caption="0,0,0,45">
  <Font id="0" name="微软雅黑" size="14" default="true"/>
  <VerticalLayout bkcolor="#FFFFFFFF">
    <HorizontalLayout height="45" inset="10,0,12,0">
      <Label text="编辑账号信息" textcolor="#FF666666"/>
      <Button name="BtnClose" width="16" height="16" padding="0,10,0,19" tooltip="关闭" text="×"/>
    </HorizontalLayout>
    <Control height="1" bkcolor="#FFCCCCCC"/>
    <HorizontalLayout height="30" padding="30,40,20,0">
      <Label width="35" text="名称:" textcolor="#FF666666"/>
      <Edit name="EditNick" width="180" maxchar="10" textpadding="5,0,5,0"/>
    </HorizontalLayout>
    <HorizontalLayout height="30" padding="30,20,20,0">
      <Label width="35" text="账号:" textcolor="#FF666666"/>
      <Edit name="EditName" width="180" maxchar="64" textpadding="5,0,5,0"/>
    </HorizontalLayout>
    <HorizontalLayout height="30" padding="30,20,20,40">
      <Label width="35" text="密码:" textcolor="#FF666666"/>
      <Edit name="EditPwd" width="180" maxchar="32" password="true" textpadding="5,0,5,0"/>
    </HorizontalLayout>
    <HorizontalLayout height="30">
      <Control/>
      <Button name="BtnCancel" width="60" text="取消" textcolor="#FF666666" bordercolor="#FF666666" bordersize="1"/>
      <Button name="BtnSave" width="60" padding="20,0,20,0" text="保存" textcolor="#FFFF860D" bordercolor="#FFFF860D" bordersize="1"/>
    </HorizontalLayout>
    <VerticalLayout name="VtUserTip" visible="false" inset="0,10,0,4">
      <Control height="1" bkcolor="#FFCCCCCC"/>
      <Label name="LbUserTip" textcolor="#FFF03A3A" align="center"/>
    </VerticalLayout>
  </VerticalLayout>
</Window>)";

// The text of BtnSave here is only a start value, since CDlgMessage::Init sets it by type. The
// close button sits at the right edge through its padding: 274 + 16 + 10 = 300, the window's
// width.
const wchar_t kMessageLayout[] = LR"(<Window size="300,180" caption="0,0,0,45">
  <Font id="0" name="微软雅黑" size="14" default="true"/>
  <Font id="1" name="微软雅黑" size="16" bold="true"/>
  <VerticalLayout bkcolor="#FFFFFFFF">
    <Button name="BtnClose" width="16" height="16" padding="274,10,10,0" tooltip="关闭" text="×"/>
    <Label name="LbTitle" height="24" align="center" font="1" padding="0,20,0,10"/>
    <VerticalLayout childpadding="5">
      <Label name="LbInfo1" height="18" align="center"/>
      <Label name="LbInfo2" height="18" align="center"/>
    </VerticalLayout>
    <VerticalLayout height="40" padding="0,20,0,0">
      <Control height="1" bkcolor="#FFEEEEEE"/>
      <HorizontalLayout>
        <Button name="BtnCancel" text="取消" textcolor="#FF666666"/>
        <Control width="1" bkcolor="#FFEEEEEE"/>
        <Button name="BtnSave" text="保存" textcolor="#FFFF860D"/>
      </HorizontalLayout>
    </VerticalLayout>
  </VerticalLayout>
</Window>)";

// The placeholder is written into the edit as its real text, so code that reads a field must
// compare with it to tell a hint from input. The two tips are the Chinese and the English wording
// for an empty field.
struct ScreenletPlaceholder {
  const wchar_t* field;
  const wchar_t* text;
  const wchar_t* emptyTip;
  const wchar_t* emptyTipEnglish;
};
// The order counts: ValidateFields reports the first empty field in this order, and OnTextChanged
// takes entry 2 as the password's.
constexpr ScreenletPlaceholder kScreenletFields[] = {
    {L"EditNick", L"请输入您的名称", L"输入的名称不能为空", L"The name cannot be empty"},
    {L"EditName", L"请输入您的账号", L"输入的账号不能为空", L"The account cannot be empty"},
    {L"EditPwd", L"请输入您的账号密码", L"输入的密码不能为空", L"The password cannot be empty"},
};
// Stands in for a stored password. Its length is fixed at eight, so it tells nothing about the
// real one, and OnTextChanged compares with it to recognise the dialog's own text.
constexpr wchar_t kScreenletStoredMask[] = L"********";
constexpr DWORD kScreenletPlaceholderColour = 0xFFCCCCCC;

// A field showing its placeholder shows it greyed and readable, a password
// field too; what the user types is shown in the text colour, a password
// masked.
void ScreenletShowPlaceholder(DirectUICore::CControlUI* control, const ScreenletPlaceholder& field, bool shown) {
  auto* edit = dynamic_cast<DirectUICore::CEditUI*>(control);
  if (!edit) return;
  edit->SetTextColor(shown ? kScreenletPlaceholderColour : 0);
  if (std::wstring(field.field) == L"EditPwd") edit->SetPasswordMode(!shown);
  // When the placeholder is taken away the old text stays in the edit, so Init and OnSetFocus set
  // the new text themselves right after the call.
  if (shown) edit->SetText(field.text);
}

// Gives null for a control outside the table, which lets the focus handlers pass over buttons. The
// pointer goes into the constant table and stays valid.
const ScreenletPlaceholder* ScreenletFieldOf(const DirectUICore::CControlUI* control) {
  if (!control) return nullptr;
  for (const ScreenletPlaceholder& field : kScreenletFields) {
    if (control->GetName() == field.field) return &field;
  }
  return nullptr;
}

std::wstring ScreenletTrim(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \t");
  // Text of nothing but spaces and tabs ends here; going on with npos would make substr throw.
  if (first == std::wstring::npos) return {};
  // For "  ab " the first kept character is at 2 and the last at 3, so the length is 3 - 2 + 1 =
  // 2. Other white space, such as a line break, is kept.
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// Takes null, so a lookup that finds nothing can be passed straight in.
void ScreenletShow(DirectUICore::CControlUI* control, bool visible) {
  if (control) control->SetVisible(visible);
}

void ScreenletEnable(DirectUICore::CControlUI* control, bool enabled) {
  if (control) control->SetEnabled(enabled);
}

// A dialog that can't be created gives 2, the same answer as a cancelled confirmation, so callers
// that test for 1 do nothing.
int ScreenletRunModal(DirectUICore::CAppWindow& window, HWND owner) {
  if (!window.Create(owner, L"", WS_POPUP, 0)) return 2;
  window.CenterWindow();
  return static_cast<int>(window.ShowModal());
}

}  // namespace

// The main window.
UI_BEGIN_EVENT_TABLE(CMainWnd, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnMin", OnMin)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnAddAccount", OnEditAccount)
UI_ON_NOTIFY(L"click", L"BtnEidtUser", OnEditAccount)
UI_ON_NOTIFY(L"click", L"BtnDelUser", OnDeleteAccount)
UI_ON_NOTIFY(L"click", L"BtnLogin", OnLogin)
UI_ON_NOTIFY(L"click", L"BtnPost", OnPost)
UI_ON_NOTIFY(L"click", L"BtnBack", OnBack)
UI_ON_NOTIFY(L"click", L"BtnInitAll", OnInitAll)
UI_ON_NOTIFY(L"click", L"BtnPostAll", OnPostAll)
UI_ON_MESSAGE(WM_REFRESH_TILES, OnRefreshTiles)
UI_END_EVENT_TABLE()

CMainWnd::CMainWnd(CMainLogic* logic) : CAppWindow(kMainLayout, 255, true), logic_(logic) {}

// Tiles are appended in monitor order, which makes a tile's position equal its monitor's index.
// TileControl depends on that.
void CMainWnd::Init() {
  for (size_t i = 0; i < logic_->Monitors().size(); ++i) AddTile(static_cast<int>(i));
}

void CMainWnd::OnFinalMessage(HWND hwnd) {
  // Ends the message loop in main once the main window is gone.
  PostQuitMessage(0);
  CAppWindow::OnFinalMessage(hwnd);
}

void CMainWnd::AddTile(int index) {
  auto* layout = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"WndLayout"));
  if (!layout) return;
  // The first tile parses the markup; later ones are made from what the builder has kept, without
  // the text. If the parse fails the flag stays false and the next call parses again.
  if (tileParsed_) tileBuilder_.Create(this, &pm_, layout);
  else tileParsed_ = tileBuilder_.Create(kTileLayout, this, &pm_, layout) != nullptr;
  // A fresh tile carries neither tags nor a state, so its buttons would not yet know their
  // monitor.
  RefreshTile(index);
}

// The same names occur in each tile, so the search must stay below one tile; a search of the whole
// window could not tell them apart. Null comes back when the container, the tile or the control is
// not there.
DirectUICore::CControlUI* CMainWnd::TileControl(int index, const wchar_t* name) {
  auto* layout = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"WndLayout"));
  DirectUICore::CControlUI* tile = layout ? layout->GetItemAt(index) : nullptr;
  return tile ? pm_.FindSubControlByName(tile, name) : nullptr;
}

// Brings a tile in line with its monitor in steps: tag the buttons, choose the empty or the filled
// half, switch all actions off, then switch on what the state allows.
void CMainWnd::RefreshTile(int index) {
  for (const wchar_t* name : {L"BtnAddAccountPre", L"BtnAddAccount", L"BtnEidtUser", L"BtnDelUser", L"BtnLogin",
                              L"BtnPost", L"BtnBack"}) {
    // The tag is how a click finds its monitor: with tag 1 on BtnLogin, OnLogin posts its command
    // for monitor 1.
    if (auto* control = TileControl(index, name)) control->SetTag(static_cast<uint64_t>(index));
  }
  // One copy serves both the range check and the state, so the two can't come from different
  // moments.
  const std::vector<MonitorSlot> monitors = logic_->Monitors();
  if (index < 0 || static_cast<size_t>(index) >= monitors.size()) return;
  const int state = monitors[static_cast<size_t>(index)].state;
  if (state == kNoAccount) {
    ScreenletShow(TileControl(index, L"HtHaveData"), false);
    ScreenletShow(TileControl(index, L"HtNoneData"), true);
    // Puts the hover pair back to its resting form, the plus sign, in case the tile was refreshed
    // while the wider button was showing.
    ScreenletShow(TileControl(index, L"BtnAddAccount"), false);
    ScreenletShow(TileControl(index, L"BtnAddAccountPre"), true);
    return;
  }
  ScreenletShow(TileControl(index, L"HtNoneData"), false);
  // Edit and delete come back only in kReady, so the tile doesn't offer them while its client is
  // launched or full screen.
  ScreenletShow(TileControl(index, L"HtOpAccount"), false);
  ScreenletShow(TileControl(index, L"HtHaveData"), true);
  // With all three off first, each known state switches on one: kReady the start, kLaunched the
  // casting, kFullScreen the way back. A state not handled below leaves them all off.
  for (const wchar_t* name : {L"BtnLogin", L"BtnPost", L"BtnBack"}) ScreenletEnable(TileControl(index, name), false);
  ScreenAccount record{};
  if (logic_->GetAccount(index, &record) != 0) return;
  // Name "first" and account "alice" give "first / alice". The tooltip holds the same text,
  // because the label cuts a long one with an ellipsis.
  const std::wstring shown = vexbase::Utf8ToWide(vexbase::FieldText(record.name)) + L" / " +
                             vexbase::Utf8ToWide(vexbase::FieldText(record.account));
  if (auto* label = TileControl(index, L"LbAccount")) {
    label->SetText(shown);
    label->SetToolTip(shown);
  }
  auto* stateLabel = TileControl(index, L"LbState");
  if (state == kReady) {
    ScreenletShow(TileControl(index, L"HtOpAccount"), true);
    ScreenletEnable(TileControl(index, L"BtnLogin"), true);
    if (stateLabel) stateLabel->SetText(L"待启动");
  } else if (state == kLaunched) {
    ScreenletEnable(TileControl(index, L"BtnPost"), true);
    if (stateLabel) stateLabel->SetText(L"待投屏");
  } else if (state == kFullScreen) {
    ScreenletEnable(TileControl(index, L"BtnBack"), true);
    if (stateLabel) stateLabel->SetText(L"投屏中");
  }
}

// Swaps a small symbol button for its wider text button while the mouse is over it. Entering
// "BtnDelUserPre" strips the last three letters and shows "BtnDelUser"; leaving "BtnDelUser" adds
// "Pre" and goes back. Other notifications pass to the base class.
bool CMainWnd::Notify(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender ? msg.sender->GetName() : std::wstring();
  const bool enter = msg.type == L"mouseenter" && name.size() > 3 && name.substr(name.size() - 3) == L"Pre";
  const bool leave = msg.type == L"mouseleave" &&
                     (name == L"BtnAddAccount" || name == L"BtnEidtUser" || name == L"BtnDelUser");
  // A null sender gives an empty name, which matches neither case, so the sender may be used
  // without a check inside.
  if (enter || leave) {
    const std::wstring partner = enter ? name.substr(0, name.size() - 3) : name + L"Pre";
    DirectUICore::CControlUI* parent = msg.sender->GetParent();
    // The search starts at the sender's parent, which keeps the swap inside one tile although
    // other tiles use the same names.
    DirectUICore::CControlUI* other = parent ? pm_.FindSubControlByName(parent, partner) : nullptr;
    msg.sender->SetVisible(false);
    ScreenletShow(other, true);
    return true;
  }
  return CAppWindow::Notify(msg);
}

void CMainWnd::OnMin(DirectUICore::TNotifyUI&) { SendMessageW(GetHWND(), WM_SYSCOMMAND, SC_MINIMIZE, 0); }

void CMainWnd::OnCloseClick(DirectUICore::TNotifyUI&) { Close(1); }

void CMainWnd::OnEditAccount(DirectUICore::TNotifyUI& msg) {
  const int index = static_cast<int>(msg.sender->GetTag());
  // The dialog has already stored the record through the logic, so the tile only needs to be drawn
  // again.
  if (ShowAccountDialog(logic_, index, GetHWND()) == 1) RefreshTile(index);
}

void CMainWnd::OnDeleteAccount(DirectUICore::TNotifyUI& msg) {
  const int index = static_cast<int>(msg.sender->GetTag());
  ScreenAccount record{};
  if (logic_->GetAccount(index, &record) != 0) return;
  // Type 2 gives the red title and the delete button. Anything but 1, a dialog that failed to open
  // included, keeps the account.
  if (ShowMessageDialog(GetHWND(), 2, L"确定删除该账号？", L"账号名称",
                        vexbase::Utf8ToWide(vexbase::FieldText(record.account))) != 1) {
    return;
  }
  // A zeroed record is what IsEmptyAccount takes for a free place, so deleting means overwriting;
  // the other records keep their index.
  logic_->SetAccount(index, ScreenAccount{});
  RefreshTile(index);
}

void CMainWnd::OnLogin(DirectUICore::TNotifyUI& msg) {
  const int index = static_cast<int>(msg.sender->GetTag());
  // The index goes in twice because a tile's account is stored under its monitor's index.
  logic_->PostCommand(3, index, index);
}

// Commands 4 and 5 carry the monitor in the last argument; the middle one is 0.
void CMainWnd::OnPost(DirectUICore::TNotifyUI& msg) { logic_->PostCommand(4, 0, static_cast<int>(msg.sender->GetTag())); }

void CMainWnd::OnBack(DirectUICore::TNotifyUI& msg) { logic_->PostCommand(5, 0, static_cast<int>(msg.sender->GetTag())); }

void CMainWnd::OnInitAll(DirectUICore::TNotifyUI&) { logic_->PostCommand(1, 0, 0); }

// One launched client is enough to post the command, and it is posted once for all monitors.
// Monitors already in full screen don't count, so with nothing left to cast the hint appears and
// no command is queued.
void CMainWnd::OnPostAll(DirectUICore::TNotifyUI&) {
  for (const MonitorSlot& slot : logic_->Monitors()) {
    if (slot.state == kLaunched) {
      logic_->PostCommand(2, 0, 0);
      return;
    }
  }
  ShowMessageDialog(GetHWND(), 1, InstallerText(L"提示", L"Note"),
                    InstallerText(L"请配置账号信息并确认账号已启动", L"Set up an account and start its client first"), L"");
}

LRESULT CMainWnd::OnRefreshTiles(WPARAM, LPARAM, bool& handled) {
  // The old tiles must go first: new ones are appended, so tiles left behind would shift the
  // positions that TileControl reads as monitor indexes.
  if (auto* layout = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"WndLayout"))) layout->RemoveAll();
  for (size_t i = 0; i < logic_->Monitors().size(); ++i) AddTile(static_cast<int>(i));
  handled = true;
  return 0;
}

// The account dialog.
UI_BEGIN_EVENT_TABLE(CDlgAccount, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnSave", OnSave)
UI_ON_NOTIFY_TYPE(L"setfocus", OnSetFocus)
UI_ON_NOTIFY_TYPE(L"killfocus", OnKillFocus)
UI_ON_NOTIFY_TYPE(L"textchanged", OnTextChanged)
UI_END_EVENT_TABLE()

CDlgAccount::CDlgAccount(CMainLogic* logic, int accountIndex)
    : CAppWindow(kAccountLayout, 255, false), logic_(logic), accountIndex_(accountIndex) {}

// Shows all placeholders first, and that is how the dialog stays for a monitor without an account.
// For a stored account the second pass restores the text colour and the password mode before the
// real texts are written.
void CDlgAccount::Init() {
  for (const ScreenletPlaceholder& field : kScreenletFields) ScreenletShowPlaceholder(FindControl(field.field), field, true);
  ScreenAccount record{};
  if (logic_->GetAccount(accountIndex_, &record) != 0 || IsEmptyAccount(record)) return;
  for (const ScreenletPlaceholder& field : kScreenletFields) ScreenletShowPlaceholder(FindControl(field.field), field, false);
  FindControl(L"EditNick")->SetText(vexbase::Utf8ToWide(vexbase::FieldText(record.name)));
  FindControl(L"EditName")->SetText(vexbase::Utf8ToWide(vexbase::FieldText(record.account)));
  // The password itself is kept out of the edit, which gets only the mask. The flag tells OnSave
  // to take the kept one.
  storedPassword_ = vexbase::FieldText(record.password);
  showingStored_ = true;
  FindControl(L"EditPwd")->SetText(kScreenletStoredMask);
}

// Trims the password too, at its ends; a space inside it stays. A stored password doesn't pass
// through here and is saved as it was.
std::wstring CDlgAccount::FieldText(const wchar_t* name) const {
  auto* control = FindControl(name);
  return control ? ScreenletTrim(control->GetText()) : std::wstring();
}

bool CDlgAccount::ValidateFields() {
  for (const ScreenletPlaceholder& field : kScreenletFields) {
    const std::wstring text = FieldText(field.field);
    // A field still showing its hint counts as empty, since the hint is the edit's actual text.
    if (!text.empty() && text != field.text) continue;
    // Stops at the first empty field: it gets the focus and its tip, and later fields are not
    // looked at.
    if (auto* edit = FindControl(field.field)) edit->SetFocus();
    if (auto* tip = FindControl(L"LbUserTip")) tip->SetText(InstallerText(field.emptyTip, field.emptyTipEnglish));
    return false;
  }
  return true;
}

// Closes with 1, just as a finished save does, so OnEditAccount refreshes the tile in both cases;
// after a cancel it shows the unchanged record.
void CDlgAccount::OnCancel(DirectUICore::TNotifyUI&) { Close(1); }

void CDlgAccount::OnSave(DirectUICore::TNotifyUI&) {
  if (!ValidateFields()) {
    ScreenletShow(FindControl(L"VtUserTip"), true);
    return;
  }
  ScreenletShow(FindControl(L"VtUserTip"), false);
  // Any answer but 1 returns to the open dialog with the entries as they were.
  if (ShowMessageDialog(GetHWND(), 1, L"是否保存", L"已编辑的配置信息", L"") != 1) return;
  // While the mask is showing, the edit holds only asterisks, so the kept password is used; this
  // lets a user change just the name without typing the password again.
  const std::string password = showingStored_ ? storedPassword_ : vexbase::WideToUtf8(FieldText(L"EditPwd"));
  logic_->SetAccount(accountIndex_, MakeScreenAccount(vexbase::WideToUtf8(FieldText(L"EditNick")),
                                                      vexbase::WideToUtf8(FieldText(L"EditName")), password));
  Close(1);
}

void CDlgAccount::OnSetFocus(DirectUICore::TNotifyUI& msg) {
  const ScreenletPlaceholder* field = ScreenletFieldOf(msg.sender);
  // Only the untouched hint is cleared; text the user has entered, or the mask, survives a return
  // to the field.
  if (!field || msg.sender->GetText() != field->text) return;
  ScreenletShowPlaceholder(msg.sender, *field, false);
  msg.sender->SetText(L"");
}

void CDlgAccount::OnKillFocus(DirectUICore::TNotifyUI& msg) {
  const ScreenletPlaceholder* field = ScreenletFieldOf(msg.sender);
  // The text is not trimmed here, so a field with only spaces keeps them and gets no hint, yet
  // ValidateFields still treats it as empty.
  if (field && msg.sender->GetText().empty()) ScreenletShowPlaceholder(msg.sender, *field, true);
}

// Typing in the password field replaces the stored password; the mask and
// the placeholder written by the dialog itself do not.
void CDlgAccount::OnTextChanged(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender || msg.sender->GetName() != L"EditPwd") return;
  const std::wstring text = msg.sender->GetText();
  // Both texts are written by the dialog itself: the mask by Init, the hint by
  // ScreenletShowPlaceholder. Without this test, showing the mask could throw away the password it
  // stands for.
  if (text == kScreenletStoredMask || text == kScreenletFields[2].text) return;
  // Any other text counts, an empty one too: clearing the mask drops the stored password, so a
  // save then asks for a new one.
  showingStored_ = false;
  storedPassword_.clear();
}

// The confirmation dialog.
UI_BEGIN_EVENT_TABLE(CDlgMessage, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnClose)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnClose)
UI_ON_NOTIFY(L"click", L"BtnSave", OnSaveClick)
UI_END_EVENT_TABLE()

CDlgMessage::CDlgMessage(int type, std::wstring title, std::wstring first, std::wstring second)
    : CAppWindow(kMessageLayout, 255, false),
      type_(type),
      title_(std::move(title)),
      first_(std::move(first)),
      second_(std::move(second)) {}

void CDlgMessage::Init() {
  // Type 2 is the deletion question, with a red title and grey lines; any other type gets dark
  // grey throughout.
  const DWORD titleColour = type_ == 2 ? 0xFFF02323 : 0xFF333333;
  const DWORD lineColour = type_ == 2 ? 0xFF999999 : 0xFF333333;
  // Holds pointers to the members instead of copies; they are used up within this call.
  const std::pair<const wchar_t*, const std::wstring*> texts[] = {
      {L"LbTitle", &title_}, {L"LbInfo1", &first_}, {L"LbInfo2", &second_}};
  for (const auto& [name, text] : texts) {
    auto* label = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(name));
    if (!label) continue;
    // An empty text leaves its line blank, as the callers with a single line of information intend
    // by passing L"".
    label->SetText(*text);
    label->SetTextColor(std::wstring(name) == L"LbTitle" ? titleColour : lineColour);
  }
  // The button says what it will do: delete for type 2, save otherwise. Its click answers 1 in
  // both cases.
  if (auto* save = FindControl(L"BtnSave")) save->SetText(type_ == 2 ? L"删除" : L"保存");
}

// Serves the cross and the cancel button alike; 2 means no.
void CDlgMessage::OnClose(DirectUICore::TNotifyUI&) { Close(2); }

void CDlgMessage::OnSaveClick(DirectUICore::TNotifyUI&) { Close(1); }

int ShowAccountDialog(CMainLogic* logic, int accountIndex, HWND owner) {
  // The dialog may live on the stack because the modal run returns only after it has closed.
  CDlgAccount dialog(logic, accountIndex);
  return ScreenletRunModal(dialog, owner);
}

// Gives 1 for the confirming button and 2 for cancel, the cross or a window that could not be
// created, so callers need only compare with 1.
int ShowMessageDialog(HWND owner, int type, const std::wstring& title, const std::wstring& first,
                      const std::wstring& second) {
  CDlgMessage dialog(type, title, first, second);
  return ScreenletRunModal(dialog, owner);
}
