// End to end against the simulator through hublet and apigate: store 301's
// tasks and the template book reach the online check dialog, a task's and
// a template's details fill its check list through the relay, and the
// finished inspection 7001 and the draft 7003 load with their pictures
// downloaded from the simulator's storage; a picture the collection
// dialog gives to an item is uploaded onto its row.
#include <hublet/hublet.h>
#include <hublet/hublet_qzsdk.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/gfx/picture.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/menu.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "cloudsim/services.h"
#include "inspection/online_check/collection_dlg.h"
#include "inspection/check_list/check_row_controls.h"
#include "inspection/online_check/online_check_dlg.h"
#include "inspection/check_list/widget_check_item.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "base/wm_ui_ids.h"
#include "tests/no_bulletins.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"
#include "ui/pictures/picture_load_queue.h"

namespace {

constexpr int kOnlineWaitMs = 15000;
constexpr int kInspectedStore = 301;
constexpr int kFinishedExam = 7001;
constexpr int kDraftExam = 7003;
constexpr int kFinishedKind = 1;
constexpr int kAuditQueryKind = 0;
constexpr int kDraftKind = 3;

// Stands in for the main window while the lists are asked for: keeps a
// copy of the task and template lists sent to it.
struct ListCatcher {
  static ListCatcher*& Current() {
    static ListCatcher* current = nullptr;
    return current;
  }
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ListCatcher* self = Current();
    // The task list rides in lParam, after the request's result.
    if (self && (msg == WM_UI_RIGHT_TIP_REPLAY || msg == WM_UI_RIGHT_TIP_LIVE) && lParam) {
      self->tasks = *reinterpret_cast<const SdkExamPageInfo*>(lParam);
      self->gotTasks = true;
    }
    if (self && msg == WM_UI_CHECK_TEMPLATE_LIST && lParam) {
      self->templates = *reinterpret_cast<const SdkExamPageInfo*>(lParam);
      self->gotTemplates = true;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  ListCatcher() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &ListCatcher::Procedure;
    windowClass.lpszClassName = L"OnlineCheckListCatcher";
    RegisterClassW(&windowClass);
    hwnd = CreateWindowExW(0, L"OnlineCheckListCatcher", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Current() = this;
    previousMain = GetAppContext()->hMainWnd;
    GetAppContext()->hMainWnd = hwnd;
  }
  ~ListCatcher() {
    GetAppContext()->hMainWnd = previousMain;
    Current() = nullptr;
    DestroyWindow(hwnd);
  }
  HWND hwnd = nullptr;
  HWND previousMain = nullptr;
  bool gotTasks = false;
  bool gotTemplates = false;
  SdkExamPageInfo tasks;
  SdkExamPageInfo templates;
};

SdkStoreExamInfo ListRecordOfDetail(const SdkStoreExamDetail& detail, int state) {
  SdkStoreExamInfo record{};
  record.nType = detail.nValueType;
  record.nStoreId = detail.nStoreId;
  record.nExamineId = detail.nExamineId;
  record.fScore = detail.fScore;
  record.fTotalScore = detail.fTotalScore;
  record.nItemCount = detail.nItemCount;
  record.nPicItemCount = detail.nPicItemCount;
  record.nAuditStatus = state;
  record.nCreateTime = detail.nCreateTime;
  std::memcpy(record.achStoreName, detail.achStoreName, sizeof(record.achStoreName));
  std::memcpy(record.achStoreCode, detail.achStoreCode, sizeof(record.achStoreCode));
  std::memcpy(record.achTitle, detail.achTitle, sizeof(record.achTitle));
  return record;
}

size_t PicturesOfList(inspection::CWidgetCheckItem* list) {
  size_t count = 0;
  for (DirectUICore::Node* row : list->ItemRows()) {
    if (const std::vector<ExamItemPicture>* pictures = list->RowPictures(row)) count += pictures->size();
  }
  return count;
}

class FrontdeskOnlineCheckE2eTest : public FrontdeskUiBase {
 protected:
  void SetUp() override {
    std::string error;
    cloudsim::Options options = cloudsim::testing::WorldOptions("demo");
    options.examPicturesInStorage = true;
    sim_ = cloudsim::testing::StartSmallWorld(options, &error);
    ASSERT_TRUE(sim_) << error;
    // A bulletin's modal box, closing at a moment of its own, gives the
    // focus back to the main window and so closes any menu the test holds
    // open: the service has no bulletins here.
    AnswerNoBulletins(*sim_);
    FrontdeskUiBase::SetUp();
    PicLoadQueue::Get().Clear();
  }
  void TearDown() override {
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    FreeHublet();
    FrontdeskUiBase::TearDown();
    if (sim_) sim_->Stop();
  }
  // Loads an inspection (or draft) of the simulator into the dialog and
  // waits for its pictures.
  void LoadAndWaitForPictures(inspection::CDlgOnlineCheck& dialog, int examId, int kind, int state) {
    HubletQzSdk* player = GetQzSdkPtr();
    ASSERT_NE(player, nullptr);
    player->SendQueryExamDetails(examId, kind);
    SdkStoreExamDetail detail;
    ASSERT_TRUE(PumpUntilRealTime([&] { return player->GetExamDetail(&detail, examId) == 1; }, kOnlineWaitMs));
    ASSERT_FALSE(detail.lstCategories.empty());
    ServePictures(detail);
    dialog.LoadCheck(ListRecordOfDetail(detail, state), detail);
    ASSERT_NE(dialog.List(), nullptr);
    EXPECT_EQ(dialog.PageMode(), state);
    EXPECT_GT(PicturesOfList(dialog.List()), 0u);
    EXPECT_TRUE(PumpUntilRealTime([&] { return dialog.List()->ArePicturesReady(); }, kOnlineWaitMs))
        << "the pictures came from the storage";
  }
  // The storage answers every picture address of the detail with a JPEG.
  void ServePictures(const SdkStoreExamDetail& detail) {
    const std::string jpegPath = vexbase::DataFolder() + "online-check-source.jpg";
    ASSERT_TRUE(vexgfx::Picture(48, 32, 0xFF2266AA).SaveJpeg(jpegPath));
    std::ifstream in(jpegPath, std::ios::binary);
    const std::string jpeg((std::istreambuf_iterator<char>(in)), {});
    const std::string base = sim_->BaseUrl(cloudsim::kStorageService);
    for (const SdkExamCategory& group : detail.lstCategories) {
      for (const SdkExamResultItem& item : group.lstItems) {
        for (const SdkExamItemPicture& picture : item.lstPictures) {
          std::string path = vexbase::FieldText(picture.achUrl);
          ASSERT_EQ(path.rfind(base, 0), 0u) << path;
          path = path.substr(path.find('/', path.find("://") + 3));
          for (size_t at = path.find("%20"); at != std::string::npos; at = path.find("%20")) path.replace(at, 3, " ");
          sim_->Script({cloudsim::kStorageService, "GET", path}, cloudsim::Answer::Text(200, jpeg, "image/jpeg"));
        }
      }
    }
  }
  // Store 301 ("North One", code C301) added to the world, then signed in.
  void SignInWithStore301(CFrontdeskApp& app) {
    const cloudsim::World world = sim_->WorldCopy();
    const cloudsim::Account account = world.accounts.front();
    sim_->EditWorld([&](cloudsim::World& edited) {
      cloudsim::Store store = edited.stores.front();
      store.id = kInspectedStore;
      store.name = "North One";
      store.code = "C301";
      edited.stores.push_back(store);
    });
    ASSERT_NO_FATAL_FAILURE(StartAndSignIn(app, account.account, account.password, kOnlineWaitMs));
  }
  // A new check of store 301 on its task list, shown.
  void BeginStore301Check(inspection::CDlgOnlineCheck& dialog, const std::vector<SdkExamNameItem>& tasks) {
    ASSERT_NE(dialog.EnsureWindow(), nullptr);
    ShowWindow(dialog.GetHWND(), SW_SHOWNOACTIVATE);
    dialog.ResetAssignee(kInspectedStore);
    dialog.FillTaskList(tasks);
    SdkStoreInfo store{};
    store.nStoreId = kInspectedStore;
    vexbase::CopyToField("North One", store.achStoreName, sizeof(store.achStoreName));
    dialog.BeginCheck(store, 1);
  }
  // Signed in with store 301: a new check of its first running task, the
  // task's items listed.
  void BeginFirstTaskCheck(CFrontdeskApp& app, inspection::CDlgOnlineCheck& dialog) {
    ASSERT_NO_FATAL_FAILURE(SignInWithStore301(app));
    HubletQzSdk* player = GetQzSdkPtr();
    ASSERT_NE(player, nullptr);
    ListCatcher catcher;
    player->GetExamTask(kInspectedStore, 1);
    ASSERT_TRUE(PumpUntilRealTime([&] { return catcher.gotTasks; }, kOnlineWaitMs));
    ASSERT_NO_FATAL_FAILURE(BeginStore301Check(dialog, catcher.tasks.vecTasks));
    ASSERT_TRUE(PumpUntilRealTime([&] { return !dialog.SearchIndex().empty(); }, kOnlineWaitMs));
  }
  // True when the storage was sent `bytes` under the path `url` ends in.
  bool StorageHolds(const std::string& url, const std::string& bytes) {
    bool stored = false;
    for (const cloudsim::JournalEntry& entry : sim_->Journal()) {
      const std::string& path = entry.request.path;
      if (entry.request.service != cloudsim::kStorageService || entry.request.method != "PUT") continue;
      if (url.size() < path.size() || url.compare(url.size() - path.size(), std::string::npos, path) != 0) continue;
      stored = entry.request.body == bytes;
    }
    return stored;
  }
  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
};

TEST_F(FrontdeskOnlineCheckE2eTest, TasksAndTemplatesFillTheCheckListAndExistingChecksLoadWithTheirPictures) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInWithStore301(app));
  HubletQzSdk* player = GetQzSdkPtr();
  ASSERT_NE(player, nullptr);

  ListCatcher catcher;
  player->GetExamTask(kInspectedStore, 1);
  ASSERT_TRUE(PumpUntilRealTime([&] { return catcher.gotTasks; }, kOnlineWaitMs));
  std::set<int> taskIds;
  for (const SdkExamNameItem& task : catcher.tasks.vecTasks) taskIds.insert(task.nId);
  EXPECT_EQ(taskIds, (std::set<int>{61, 62})) << "the store's running tasks";

  inspection::CDlgOnlineCheck& dialog = inspection::CDlgOnlineCheck::GetInstance();
  ASSERT_NO_FATAL_FAILURE(BeginStore301Check(dialog, catcher.tasks.vecTasks));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !dialog.SearchIndex().empty(); }, kOnlineWaitMs))
      << "the task's details filled the list";
  EXPECT_EQ(dialog.TaskId(), catcher.tasks.vecTasks.front().nId);
  EXPECT_EQ(dialog.PageMode(), inspection::kPageDoing);
  EXPECT_GT(dialog.TemplateId(), 0);
  EXPECT_FALSE(dialog.TaskGroups().empty());
  EXPECT_EQ(dialog.List()->ItemRows().size(), dialog.SearchIndex().size());

  ASSERT_TRUE(ui().Click(L"BtnByTemplate"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return catcher.gotTemplates; }, kOnlineWaitMs));
  ASSERT_FALSE(catcher.templates.vecTemplates.empty());
  dialog.SetTemplateList(catcher.templates.vecTemplates);
  auto* templates = dynamic_cast<DirectUICore::CComboUI*>(dialog.FindControl(L"CbTemplate2"));
  ASSERT_NE(templates, nullptr);
  EXPECT_EQ(templates->GetCount(), static_cast<int>(catcher.templates.vecTemplates.size()));
  EXPECT_GE(templates->GetCount(), 3);
  ASSERT_TRUE(PumpUntilRealTime([&] { return !dialog.TemplateGroups().empty() && !dialog.SearchIndex().empty(); },
                                kOnlineWaitMs))
      << "the template's details filled the list";
  EXPECT_EQ(dialog.TemplateHeader().nTemplateId, catcher.templates.vecTemplates.front().nId);

  ASSERT_NO_FATAL_FAILURE(LoadAndWaitForPictures(dialog, kFinishedExam, kFinishedKind, inspection::kPageFinished));
  EXPECT_TRUE(dialog.FindControl(L"VLayoutCompletePage")->IsVisible());
  ASSERT_NO_FATAL_FAILURE(LoadAndWaitForPictures(dialog, kDraftExam, kDraftKind, inspection::kPageDraft));
  EXPECT_TRUE(dialog.FindControl(L"VLayoutAuditPage")->IsVisible());
  EXPECT_EQ(dialog.TaskId(), 61) << "the draft's own task";
}

// A new check of task 61: the autosave stores a draft and the next one
// replaces it by its id; the submission is accepted with a new id, whose
// inspection the service then hands out; an audit not passed reaches the
// service's audit endpoint.
TEST_F(FrontdeskOnlineCheckE2eTest, AnAutosavedDraftIsReplacedByIdAndTheSubmittedCheckIsKeptWithItsNewId) {
  CFrontdeskApp app(L"vexor");
  inspection::CDlgOnlineCheck& dialog = inspection::CDlgOnlineCheck::GetInstance();
  ASSERT_NO_FATAL_FAILURE(BeginFirstTaskCheck(app, dialog));
  HubletQzSdk* player = GetQzSdkPtr();

  DirectUICore::CControlUI* save = dialog.FindControl(L"BtnSave");
  ASSERT_NE(save, nullptr);
  dialog.GetPaintManager().SendNotify(save, L"timer", inspection::CDlgOnlineCheck::kAutosaveTimer);
  ASSERT_TRUE(PumpUntilRealTime([&] { return dialog.DraftId() != 0; }, kOnlineWaitMs)) << "the draft was stored";
  const int draftId = dialog.DraftId();
  // A change of the user's: every item given full marks (as it started)
  // through the "modify all" menu, its question answered with OK.
  ASSERT_TRUE(ui().Click(L"BtnCleanUp"));
  DirectUICore::CMenuWnd* menu = DirectUICore::CMenuWnd::GetCurrent();
  ASSERT_NE(menu, nullptr);
  DirectUICore::CControlUI* highest = menu->GetPaintManager().FindControl(L"menu_modify_max");
  ASSERT_NE(highest, nullptr);
  menu->GetPaintManager().UpdateLayout();
  const RECT item = highest->GetPos();
  ui().AnswerModal(1);
  ASSERT_TRUE(ui().ClickAt(menu->GetPaintManager(), POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2}));
  ASSERT_TRUE(dialog.IsModified()) << "the marks are a change to save";
  dialog.GetPaintManager().SendNotify(save, L"timer", inspection::CDlgOnlineCheck::kAutosaveTimer);
  ASSERT_TRUE(PumpUntilRealTime([&] { return !dialog.IsModified(); }, kOnlineWaitMs)) << "the second draft was stored";
  EXPECT_EQ(dialog.DraftId(), draftId) << "the service replaced the draft instead of adding one";

  ASSERT_TRUE(ui().Click(L"BtnSubmit"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !IsWindowVisible(dialog.GetHWND()); }, kOnlineWaitMs))
      << "the accepted check closed the dialog";
  const int acceptedId = dialog.AcceptedId();
  ASSERT_GT(acceptedId, 0);
  EXPECT_NE(acceptedId, draftId);
  player->SendQueryExamDetails(acceptedId, kFinishedKind);
  SdkStoreExamDetail detail;
  ASSERT_TRUE(PumpUntilRealTime([&] { return player->GetExamDetail(&detail, acceptedId) == 1; }, kOnlineWaitMs))
      << "the service keeps the submitted check under its new id";
  EXPECT_EQ(detail.nStoreId, kInspectedStore);

  // An audit of the submitted check, which waits for it, that does not
  // pass reaches the audit endpoint.
  ::ShowWindow(dialog.GetHWND(), SW_SHOWNOACTIVATE);
  player->SendQueryExamDetails(acceptedId, kAuditQueryKind);
  SdkStoreExamDetail waiting;
  ASSERT_TRUE(PumpUntilRealTime([&] { return player->GetExamDetail(&waiting, acceptedId) == 1 && waiting.nMayAudit == 1; },
                                kOnlineWaitMs))
      << "the service lets its auditor audit it";
  dialog.LoadCheck(ListRecordOfDetail(waiting, inspection::kPageAudit), waiting);
  ASSERT_EQ(dialog.ExamId(), acceptedId);
  DirectUICore::CControlUI* reject = dialog.FindControl(L"BtnAduitNoPass");
  ASSERT_NE(reject, nullptr);
  // The auditor answers every item (the modify-all menu's "max").
  ui().AnswerModal(1);
  ASSERT_TRUE(ClickControl(dialog.FindControl(L"BtnCleanUp")));
  menu = DirectUICore::CMenuWnd::GetCurrent();
  ASSERT_NE(menu, nullptr) << "the modify-all menu";
  ASSERT_TRUE(ClickControl(menu->GetPaintManager().FindControl(L"menu_modify_max")));
  ui().Pump();
  ASSERT_TRUE(dialog.List()->IsCheckComplete(dialog.GetCheckKind()));
  ASSERT_TRUE(ClickControl(reject));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !sim_->JournalFor(cloudsim::kExamineService, "/examine/audit").empty(); },
                                kOnlineWaitMs));
  const cloudsim::JournalEntry audit = sim_->JournalFor(cloudsim::kExamineService, "/examine/audit").front();
  EXPECT_EQ(audit.request.Value("examine_id"), std::to_string(acceptedId));
  EXPECT_EQ(audit.request.Value("audit_status"), "2");
}

// A new check of task 61 with a local picture on its first item: the
// picture goes to the simulator's cloud file storage, the check is then
// submitted with the stored address, and the service's finished list holds
// it under the new id the answer carried.
TEST_F(FrontdeskOnlineCheckE2eTest, ACheckWithAnUploadedLocalPictureIsSubmittedAndListedUnderItsNewId) {
  CFrontdeskApp app(L"vexor");
  inspection::CDlgOnlineCheck& dialog = inspection::CDlgOnlineCheck::GetInstance();
  ASSERT_NO_FATAL_FAILURE(BeginFirstTaskCheck(app, dialog));
  HubletQzSdk* player = GetQzSdkPtr();

  DirectUICore::Node* row = dialog.List()->ItemRows().front();
  DirectUICore::CControlUI* add = inspection::RowControl(row, L"BtnLocalImportImage");
  ASSERT_NE(add, nullptr);
  const std::string folder = vexbase::DataFolder() + "KeepPic/" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
  std::filesystem::create_directories(folder);
  const std::string file = folder + "pc_7_1700000100.jpg";
  ASSERT_TRUE(vexgfx::Picture(64, 48, 0xFF33AA55).SaveJpeg(file));
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  inspection::CheckPictureFile picture;
  picture.path = vexbase::Utf8ToWide(file);
  sim_->ClearJournal();
  ASSERT_EQ(dialog.AddPictureToRow(static_cast<int>(add->GetTag()), picture),
            inspection::PictureUploadQueue::Queued::kStarted);
  ASSERT_TRUE(PumpUntilRealTime([&] { return !dialog.IsUploadingPicture(); }, kOnlineWaitMs)) << "the upload answered";
  const std::vector<ExamItemPicture>* shown = dialog.List()->RowPictures(row);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->size(), 1u);
  const std::string url = vexbase::WideToUtf8((*shown)[0].url);
  ASSERT_FALSE(url.empty());
  EXPECT_TRUE(StorageHolds(url, bytes)) << "the storage holds the picture under " << url;
  EXPECT_TRUE(dialog.List()->ArePicturesDownloaded());

  bool asked = false;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    asked = true;
    window.Close(0);
  });
  ASSERT_TRUE(ui().Click(L"BtnSubmit"));
  EXPECT_FALSE(asked) << "no notice stopped the submission";
  ASSERT_TRUE(PumpUntilRealTime([&] { return !IsWindowVisible(dialog.GetHWND()); }, kOnlineWaitMs))
      << "the accepted check closed the dialog";
  const int acceptedId = dialog.AcceptedId();
  ASSERT_GT(acceptedId, 0);
  const std::vector<cloudsim::JournalEntry> added = sim_->JournalFor(cloudsim::kExamineService, "/store/examine/add");
  ASSERT_EQ(added.size(), 1u);
  EXPECT_NE(added[0].request.Value("items").find(url), std::string::npos) << "the item carries the stored address";

  // The service lists it for audit; once passed, among the finished ones.
  const auto listedIn = [&](int queryKind) {
    const int status = queryKind == kFinishedKind ? 1 : 0;
    EXPECT_EQ(player->SendQueryExamData(queryKind, status, "", "", "", 1, 100, "", "", "", "", ""), 0);
    return PumpUntilRealTime(
        [&] {
          std::vector<SdkStoreExamInfo> records;
          player->GetExamRecords(&records, queryKind);
          for (const SdkStoreExamInfo& record : records) {
            if (record.nExamineId == acceptedId) return true;
          }
          return false;
        },
        kOnlineWaitMs);
  };
  EXPECT_TRUE(listedIn(kAuditQueryKind)) << "the audit list holds inspection " << acceptedId;
  ASSERT_EQ(player->AduitStoreExam(acceptedId, 1), 0);
  ASSERT_TRUE(PumpUntilRealTime([&] { return !sim_->JournalFor(cloudsim::kExamineService, "/examine/audit").empty(); },
                                kOnlineWaitMs));
  EXPECT_TRUE(listedIn(kFinishedKind)) << "the finished list holds inspection " << acceptedId;
}

// The picker lists the check's groups; a picture kept there and given to
// the first item goes through the real upload onto that item's row.
TEST_F(FrontdeskOnlineCheckE2eTest, APictureGivenToAnItemInTheCollectionDialogIsUploadedOntoItsRow) {
  CFrontdeskApp app(L"vexor");
  inspection::CDlgOnlineCheck& dialog = inspection::CDlgOnlineCheck::GetInstance();
  ASSERT_NO_FATAL_FAILURE(BeginFirstTaskCheck(app, dialog));
  DirectUICore::Node* row = dialog.List()->ItemRows().front();
  ASSERT_EQ(row->parent()->child(0), row) << "the first item of its group";

  CCollectionDlg* picker = CCollectionDlg::GetInstance();
  ASSERT_NE(picker, nullptr);
  picker->FillList();
  picker->ShowWindow(true);
  ui().Pump();
  const std::string file = vexbase::WideToUtf8(picker->PicturePath());
  ASSERT_TRUE(vexgfx::Picture(320, 240, 0xFF8844CC).SaveJpeg(file));
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(bytes.size(), 512u);

  auto* groups = dynamic_cast<DirectUICore::CContainerUI*>(picker->FindControl(L"CheckList"));
  ASSERT_NE(groups, nullptr);
  DirectUICore::CControlUI* groupRow = nullptr;
  for (int k = 0; k < groups->GetCount(); ++k) {
    if (groups->GetItemAt(k)->GetUserData() == row->parent()->data().text) groupRow = groups->GetItemAt(k);
  }
  ASSERT_NE(groupRow, nullptr) << "the picker lists the item's group";
  const RECT rc = groupRow->GetPos();
  SendMessageW(picker->GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
  ui().Pump();
  DirectUICore::CMenuWnd* menu = DirectUICore::CMenuWnd::GetCurrent();
  ASSERT_NE(menu, nullptr);
  ASSERT_GT(menu->GetItemList()->GetCount(), 0);
  EXPECT_EQ(menu->GetItemList()->GetItemAt(0)->GetToolTip(), row->data().text);
  sim_->ClearJournal();
  // The upload's first request, for the storage's settings, is held until
  // the running upload has been seen: a quick answer would otherwise end it
  // within the click.
  cloudsim::Fault hold = cloudsim::Fault::Delay(kOnlineWaitMs);
  hold.times = 1;
  sim_->InjectFault({cloudsim::kBaseService, "GET", "/other/upai_config"}, hold);
  ASSERT_TRUE(ui().Click(L"CheckItem"));
  EXPECT_TRUE(dialog.IsUploadingPicture());
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        sim_->ReleaseHeld();  // again until the request, once it is held, has been let go
        return !dialog.IsUploadingPicture();
      },
      kOnlineWaitMs))
      << "the upload answered";
  const std::vector<ExamItemPicture>* shown = dialog.List()->RowPictures(row);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->size(), 1u);
  EXPECT_EQ((*shown)[0].localPath, picker->PicturePath());
  const std::string url = vexbase::WideToUtf8((*shown)[0].url);
  ASSERT_FALSE(url.empty());
  EXPECT_TRUE(StorageHolds(url, bytes)) << url;
  DirectUICore::CMenuWnd::CloseCurrent();
  CCollectionDlg::DestroyInstance();
}

}  // namespace
