/*
 * Hosts the check list in a window and gives tests the means to fill it, click in its rows and
 * read them back. Fill builds the rows and lays them out; ClickInRow clicks at a control's
 * position, and the notice comes back through the window's event table to the list's own methods.
 * The picture queue is shared state, so SetUp stops it and puts in a downloader that blocks, and
 * TearDown opens that gate before it stops the loader. The free functions at the end build the
 * records the lists are filled from.
 */
#include "inspection/tests/check_list_fixture.h"

#include <vexor/directui/button.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/headless.h>

#include <filesystem>

#include "ui/pictures/picture_load_queue.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/pictures/show_pic_ui.h"

// Rows repeat the same control names, so a match by name says which button was clicked but not in
// which row; the handlers read the row from the sender's tag.
UI_BEGIN_EVENT_TABLE(CheckListHostWindow, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"timer", L"CheckList", OnListTimer)
UI_ON_NOTIFY(L"click", L"BtnEligible", OnChoiceClick)
UI_ON_NOTIFY(L"click", L"BtnIneligible", OnChoiceClick)
UI_ON_NOTIFY(L"click", L"BtnInvalid", OnChoiceClick)
UI_ON_NOTIFY(L"click", L"BtnStretch", OnStretchClick)
UI_ON_NOTIFY(L"click", L"BtnCreateEvent", OnCreateEventClick)
UI_END_EVENT_TABLE()

CheckListHostWindow::CheckListHostWindow()
    : CAppWindow(L"<Window size=\"980,700\"><VerticalLayout>"
                 L"<CheckList name=\"CheckList\"/>"
                 L"</VerticalLayout></Window>",
                 255, false) {}

// The layout names an element the base class is not asked to build, so it is caught here; other
// names pass on. list_ stays null until the layout has been built, which is why SetUp checks it
// after Create.
DirectUICore::CControlUI* CheckListHostWindow::CreateControl(LPCWSTR className) {
  if (std::wstring(className) == L"CheckList") {
    list_ = new inspection::CWidgetCheckItem(&GetPaintManager());
    return list_;
  }
  return CAppWindow::CreateControl(className);
}

void CheckListHostWindow::OnListTimer(DirectUICore::TNotifyUI& msg) {
  // Other timers of the list are ignored and not counted. Killing the timer below makes the reveal
  // a single shot; left running, it would scroll and count again.
  if (msg.wParam != inspection::CWidgetCheckItem::kRevealTimerId) return;
  ++timerNotices_;
  list_->ScrollToPendingRow();
  GetPaintManager().KillTimer(list_, inspection::CWidgetCheckItem::kRevealTimerId);
}

void CheckListHostWindow::OnChoiceClick(DirectUICore::TNotifyUI& msg) {
  const int rowId = static_cast<int>(msg.sender->GetTag());
  const std::wstring name = msg.sender->GetName();
  if (name == L"BtnEligible") list_->OnEligibleClicked(rowId);
  if (name == L"BtnIneligible") list_->OnIneligibleClicked(rowId);
  if (name == L"BtnInvalid") list_->OnInvalidClicked(rowId);
}

// The box has taken the click's tick already; the rule may take it back.
void CheckListHostWindow::OnCreateEventClick(DirectUICore::TNotifyUI& msg) {
  list_->OnCreateEventChanged(static_cast<int>(msg.sender->GetTag()), -1);
}

void CheckListHostWindow::OnStretchClick(DirectUICore::TNotifyUI& msg) {
  // The stretch button sits in a group's row, so this tag names the group and not an item.
  list_->ApplyGroupExpand(static_cast<int>(msg.sender->GetTag()), onlyDeducted_);
}

void CheckListTest::SetUp() {
  FrontdeskUiTest::SetUp();
  // The queue outlives a single test, so the loader is stopped and old tasks are dropped before
  // the downloader is exchanged.
  PicLoadQueue::Get().StopLoader();
  PicLoadQueue::Get().Clear();
  downloadGateOpen_ = false;
  // A download waits here until TearDown opens the gate, then returns 0 without writing a file.
  // The lambda holds this fixture's pointer, so it must be taken out before the fixture goes.
  PicLoadQueue::Get().SetDownloader([this](const char*, const char*) {
    std::unique_lock<std::mutex> hold(downloadGateLock_);
    downloadGateChanged_.wait(hold, [this] { return downloadGateOpen_; });
    return 0;
  });
  std::error_code error;
  std::filesystem::create_directories(TempFolder(), error);
  host_ = std::make_unique<CheckListHostWindow>();
  ASSERT_NE(host_->Create(nullptr, L"checklist", WS_POPUP, 0, 0, 0, 980, 700), nullptr);
  host_->ShowWindow(true);
  ui().Pump();
  ASSERT_NE(host_->List(), nullptr);
  std::filesystem::create_directories(CKeepPicUI::PictureFolder(), error);
}

void CheckListTest::TearDown() {
  {
    // The flag changes under the lock, so a waiting download cannot check it, miss the
    // notification and then sleep on.
    std::lock_guard<std::mutex> hold(downloadGateLock_);
    downloadGateOpen_ = true;
  }
  downloadGateChanged_.notify_all();
  // Stopping comes after the gate is open, because a download still waiting in it could not
  // finish. The downloader is replaced only once the loader has stopped.
  PicLoadQueue::Get().StopLoader();
  StopShowPicLoader();
  host_.reset();
  PicLoadQueue::Get().SetDownloader(nullptr);
  PicLoadQueue::Get().Clear();
  std::error_code error;
  std::filesystem::remove_all(TempFolder(), error);
  FrontdeskUiTest::TearDown();
}

// Returns the item rows alone, in one flat list across the groups: with three groups of three
// items, rows[3] is the first item of the second group. Group and closing rows are reached through
// the nodes.
std::vector<DirectUICore::Node*> CheckListTest::Fill(int kind, const std::vector<CheckGroupFixture>& groups,
                                                     bool editable) {
  list().RemoveAllRows();
  list().SetCheckKind(kind);
  std::vector<DirectUICore::Node*> rows;
  for (size_t g = 0; g < groups.size(); ++g) {
    // The first group starts open; the rows of later ones start hidden and cannot be clicked until
    // their group is opened.
    const bool hidden = g != 0;
    DirectUICore::Node* group = kind == inspection::kCheckMixed
                                    ? list().AddGroupItemMultiple(groups[g].group, static_cast<int>(g))
                                    : list().AddGroupItem(groups[g].group, static_cast<int>(g));
    EXPECT_NE(group, nullptr);
    // The item is copied so that setting its kind leaves the caller's table unchanged.
    for (ExamItemInfo item : groups[g].items) {
      item.checkKind = kind;
      rows.push_back(kind == inspection::kCheckMixed
                         ? list().AddCheckItemMultiple(item, hidden, group, editable, editable)
                         : list().AddCheckItem(group, item, hidden, editable, editable));
      EXPECT_NE(rows.back(), nullptr);
    }
    // The mixed closing row reports through these two flags; Fill does not use them.
    bool scoreRows = false;
    bool passFailRows = false;
    EXPECT_NE(kind == inspection::kCheckMixed ? list().AddEndItemMultiple(hidden, group, &scoreRows, &passFailRows)
                                              : list().AddEndItem(group, hidden),
              nullptr);
  }
  Layout();
  return rows;
}

void CheckListTest::Layout() {
  host_->GetPaintManager().GetRoot()->NeedUpdate();
  host_->GetPaintManager().GetRoot()->Invalidate();
  ui().Pump();
}

bool CheckListTest::ClickInRow(DirectUICore::Node* row, const wchar_t* name) {
  DirectUICore::CControlUI* control = inspection::RowControl(row, name);
  if (!control || !control->IsVisible()) return false;
  // Scrolling moves the row, so the layout has to run before the position is read; an earlier
  // position would put the click on another place.
  list().EnsureVisible(list().GetItemIndex(row->data().listElement));
  Layout();
  const RECT& pos = control->GetPos();
  return ui().ClickAt(host_->GetPaintManager(), POINT{(pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2});
}

void CheckListTest::TypeScore(DirectUICore::Node* row, const std::wstring& text) {
  // The text is sent to the window, not to a control, so the click must first put the focus in
  // this row's score box.
  ASSERT_TRUE(ClickInRow(row, L"EditExamScore"));
  ASSERT_TRUE(vexwin32::headless::InjectText(host_->GetHWND(), text));
  ui().Pump();
}

std::wstring CheckListTest::TextOf(DirectUICore::Node* row, const wchar_t* name) {
  const DirectUICore::CControlUI* control = inspection::RowControl(row, name);
  // The marker keeps an absent control apart from one whose text is empty.
  return control ? control->GetText() : L"<missing>";
}

bool CheckListTest::VisibleIn(DirectUICore::Node* row, const wchar_t* name) {
  const DirectUICore::CControlUI* control = inspection::RowControl(row, name);
  return control && control->IsVisible();
}

bool CheckListTest::SelectedIn(DirectUICore::Node* row, const wchar_t* name) {
  return inspection::IsRowOptionSelected(row, name);
}

uint64_t CheckListTest::TagIn(DirectUICore::Node* row, const wchar_t* name, int index) {
  const DirectUICore::CControlUI* control = inspection::RowControl(row, name);
  // All bits set stands for an absent control, since 0 can be a real tag.
  return control ? control->GetTagAt(index) : ~uint64_t{0};
}

// Needs the folder made in SetUp. A failed save fails the test but still returns the path.
std::string CheckListTest::WriteJpeg(const std::string& name) const {
  const std::string path = TempFolder() + name;
  EXPECT_TRUE(vexgfx::Picture(48, 32, 0xFF3366CC).SaveJpeg(path));
  return path;
}

// The shown name is derived from the key: "g0" becomes "Group g0".
ExamGroupInfo CheckGroup(int id, const wchar_t* key, int kind, int redLineCount, int redLineScope) {
  ExamGroupInfo group;
  group.groupId = id;
  group.groupKey = key;
  group.groupName = std::wstring(L"Group ") + key;
  group.groupKind = kind;
  group.redLineCount = redLineCount;
  group.redLineScope = redLineScope;
  return group;
}

ExamItemInfo ScoredItem(int itemId, const wchar_t* key, const wchar_t* score, const wchar_t* total, int itemType) {
  ExamItemInfo item;
  item.itemId = itemId;
  item.itemKey = key;
  item.itemName = std::wstring(L"Item ") + key;
  item.scoreText = score;
  item.totalText = total;
  item.itemType = itemType;
  item.eventMode = 3;
  return item;
}

ExamItemInfo PassFailItem(int itemId, const wchar_t* key, const wchar_t* score, int notScored) {
  // The total is fixed at "1"; everything but the type and notScored is the same as for a scored
  // item.
  ExamItemInfo item = ScoredItem(itemId, key, score, L"1", inspection::kItemPassFail);
  item.notScored = notScored;
  return item;
}

ExamItemPicture LocalPicture(const std::string& path) {
  ExamItemPicture picture;
  picture.localPath = vexbase::Utf8ToWide(path);
  return picture;
}

// Sets no local path, so the list has to work out where the file goes from the address and the
// save name.
ExamItemPicture UrlPicture(const std::wstring& url, const std::wstring& saveName) {
  ExamItemPicture picture;
  picture.url = url;
  picture.savePath = saveName;
  return picture;
}
