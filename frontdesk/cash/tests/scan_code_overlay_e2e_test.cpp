// End to end: the scan-code overlay page through hublet, apigate and the
// simulator's small world, whose scan records are laid around the present
// moment. A week's search of two stores gives the world's counts; the
// export is the simulator's workbook byte for byte and reads back with the
// world's statistics; a store's goods page is asked with the whole days of
// the range, and an undone scan is gone from the refreshed page.
#include <hublet/hublet.h>
#include <json/json.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cash/scan_code/scan_code_overlay_page.h"
#include "cloudsim/services.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "cash/tests/scan_page_host.h"
#include "testkit/real_time_pump.h"
#include "tests/sim_world_fixture.h"
#include "vexor/testsupport/temp_dir.h"
#include "tests/store_picker_answer.h"

namespace {

// Each wait is for an answer or a window, bounded for a machine busy with
// the whole suite (the sign-in and its channel list among them), not for
// this test alone, which takes a few seconds.
constexpr int kScanWaitMs = 60000;
// The service index the scan requests go to.
constexpr int kScanReportService = 12;

// A UTC "YYYY-MM-DD hh:mm:ss" of `t`: the world's times are UTC, as is the
// test's time zone.
std::string ScanWorldTime(time_t t) {
  std::tm parts{};
  gmtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

class ExportingScanPage : public CScanCodeOverlay_AppPage {
 public:
  std::wstring folder;

 protected:
  bool ConfirmUndo(const std::wstring&, bool askOnly) override { return !askOnly; }
  bool ChooseExportPath(std::wstring* chosen, std::wstring* fileName) override {
    *chosen = folder;
    *fileName = L"scan.xlsx";
    return true;
  }
};

class FrontdeskScanCodeE2eTest : public SimWorldTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartSimulatorAndUi("small")); }
  void TearDown() override {
    if (host_) {
      UnhostPage(page_, host_->GetPaintManager());
      DestroyWindow(host_->GetHWND());
      host_.reset();
    }
    if (AppContext* context = GetAppContext(); context && mainWnd_) context->hMainWnd = mainWnd_;
    SimWorldTest::TearDown();
  }
  // Store 301 scanned three times this week (one of them 30 minutes ago,
  // which may still be undone) and once eight days ago; store 302 twice.
  void LayTheScansAroundNow() {
    const time_t now = static_cast<time_t>(vexbase::Clock().WallTimeMs() / 1000);
    sim_->EditWorld([&](cloudsim::World& world) {
      world.scan.records.clear();
      const struct {
        int64_t id, store;
        time_t ago;
        bool undoable;
      } scans[] = {{11, 301, 30 * 60, true},  {12, 301, 86400 + 600, false}, {13, 301, 3 * 86400, false},
                   {14, 301, 8 * 86400, true}, {21, 302, 2 * 86400, false},   {22, 302, 4 * 86400, false}};
      for (const auto& s : scans) {
        cloudsim::ScanRecord record;
        record.id = s.id;
        record.storeId = s.store;
        record.commodityId = "c-9";
        record.createTime = ScanWorldTime(now - s.ago);
        record.couldDestroy = s.undoable;
        world.scan.records.push_back(record);
      }
    });
  }
  void SignInAndHostThePage(CFrontdeskApp& app) {
    ASSERT_NO_FATAL_FAILURE(SignInWithChannels(app, kScanWaitMs));
    host_ = std::make_unique<ScanPageHostWindow>(page_);
    ASSERT_NE(host_->Create(nullptr, L"scan code", WS_POPUP, 0, 0, 0, 1400, 900), nullptr);
    host_->ShowWindow(true);
    ui().Pump();
    auto* root = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"ScanCodeOverlayPage"));
    ASSERT_NE(root, nullptr);
    HostPage(page_, root, host_.get(), host_->GetPaintManager());
    // The relay sends the answers to the main window: the page's window
    // takes its place.
    mainWnd_ = GetAppContext()->hMainWnd;
    GetAppContext()->hMainWnd = host_->GetHWND();
    page_.OnShow();
  }
  void Click(const wchar_t* name, DirectUICore::CControlUI* sender = nullptr) {
    ASSERT_TRUE(ClickControl(sender ? sender : host_->FindControl(name))) << vexbase::WideToUtf8(name ? name : L"");
  }
  DirectUICore::CListUI* List(const wchar_t* name) {
    return dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(name));
  }
  DirectUICore::CControlUI* RowControl(const wchar_t* list, int row, const wchar_t* name) {
    return host_->GetPaintManager().FindSubControlByName(List(list)->GetItemAt(row), name);
  }
  std::vector<cloudsim::JournalEntry> Asked(const char* path) const {
    return sim_->JournalFor(kScanReportService, path);
  }
  // What the simulator answers to the export request the page made, asked
  // again with the same headers and body; the answer's header lines go to
  // *headers.
  std::string ExportAskedAgain(std::string* headers) {
    const std::vector<cloudsim::JournalEntry> asked = Asked("/scan/statistic/export");
    if (asked.empty()) return {};
    const cloudsim::Request& request = asked.back().request;
    vextest::TempDir scratch;
    std::ofstream(scratch.File("body"), std::ios::binary) << request.body;
    std::string command = "curl -s --cacert '" + sim_->CaFile() + "' -o '" + scratch.File("answer") +
                          "' -D '" + scratch.File("headers") + "' -X POST --data-binary @'" + scratch.File("body") + "'";
    for (const auto& [name, value] : request.headers) {
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower != "host" && lower != "content-length" && lower != "accept-encoding" && lower != "connection")
        command += " -H '" + name + ": " + value + "'";
    }
    std::string query;
    for (const auto& [name, value] : request.query) {
      query += (query.empty() ? "?" : "&") + name + "=";
      for (unsigned char c : value) {
        char hex[4];
        std::snprintf(hex, sizeof(hex), "%%%02X", c);
        query += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(hex);
      }
    }
    command += " '" + sim_->BaseUrl(kScanReportService) + "/scan/statistic/export" + query + "'";
    if (std::system(command.c_str()) != 0) {
      ADD_FAILURE() << command;
      return {};
    }
    *headers = vextest::ReadFile(scratch.File("headers"));
    return vextest::ReadFile(scratch.File("answer"));
  }

  ExportingScanPage page_;
  std::unique_ptr<ScanPageHostWindow> host_;
  HWND mainWnd_ = nullptr;
};

TEST_F(FrontdeskScanCodeE2eTest, AWeekOfTwoStoresIsCountedExportedPagedAndAScanUndone) {
  ASSERT_NO_FATAL_FAILURE(LayTheScansAroundNow());
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInAndHostThePage(app));
  TickStoresInPicker(ui(), {301, 302});
  ASSERT_TRUE(ui().Click(L"BtnSelect"));
  EXPECT_NE(host_->FindControl(L"LblSelectedStores")->GetText().find(L"North One"), std::wstring::npos);
  Click(L"BtnSevenDays");
  Click(L"BtnSearch");
  ASSERT_TRUE(PumpUntilRealTime([&] { return List(L"scanList")->GetCount() == 2 && ui().Enabled(L"BtnSearch"); },
                                kScanWaitMs))
      << "the store statistics";
  ASSERT_TRUE(PumpUntilRealTime([&] { return !ui().Text(L"LblOverlayNum").empty(); }, kScanWaitMs));
  EXPECT_EQ(ui().Text(L"LblOverlayNum"), L"5") << "the week's scans of both stores";
  EXPECT_EQ(RowControl(L"scanList", 0, L"LbNumber")->GetText(), L"3");
  EXPECT_EQ(RowControl(L"scanList", 1, L"LbNumber")->GetText(), L"2");
  ASSERT_EQ(Asked("/scan/statistic/daily/sum").size(), 1u);
  EXPECT_EQ(Asked("/scan/statistic/daily/sum")[0].request.Value("start_date"), page_.FromDate());

  vextest::TempDir folder;
  page_.folder = vexbase::Utf8ToWide(folder.path());
  Click(L"BtnExport");
  ASSERT_TRUE(PumpUntilRealTime([&] { return GetAppContext()->hRecordSusDlg != nullptr; }, kScanWaitMs))
      << "the saved box after the export";
  const std::string written = vextest::ReadFile(folder.File("scan.xlsx"));
  ASSERT_GT(written.size(), 1000u);
  std::string headers;
  const std::string again = ExportAskedAgain(&headers);
  // Both headers are there, whatever their order (the simulator's server
  // writes header fields sorted by name).
  EXPECT_NE(headers.find("Content-Type: application/vnd.openxmlformats-officedocument.spreadsheetml.sheet\r\n"),
            std::string::npos)
      << headers;
  EXPECT_NE(headers.find("Content-Disposition: attachment; filename=\"scan_statistics_" + page_.FromDate() + "_" +
                         page_.ToDate() + ".xlsx\"\r\n"),
            std::string::npos)
      << headers;
  EXPECT_TRUE(written == again) << "the service's workbook, unchanged: " << written.size() << " bytes written, "
                                << again.size() << " served" << (again.size() < 200 ? ": " + again : "");
  const std::string read = folder.File("cells.txt");
  const std::string script = "/usr/bin/python3 -c \"import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active; "
                             "print(';'.join(','.join(str(c) for c in row) for row in ws.iter_rows(values_only=True)))\" '" +
                             folder.File("scan.xlsx") + "' > '" + read + "'";
  ASSERT_EQ(std::system(script.c_str()), 0) << "the workbook reads back";
  EXPECT_EQ(vextest::ReadFile(read), "store_id,store_name,count;301,North One,3;302,South One,2\n");
  DestroyWindow(GetAppContext()->hRecordSusDlg);

  Click(L"BtnViewDetail", RowControl(L"scanList", 0, L"BtnViewDetail"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return List(L"detailList")->GetCount() == 3; }, kScanWaitMs))
      << "the store's scans of the week";
  EXPECT_TRUE(host_->FindControl(L"overlayDetail")->IsVisible());
  const std::vector<cloudsim::JournalEntry> pages = Asked("/scan/commodity/page");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].request.Value("start_time"), page_.FromDate() + " 00:00:00");
  EXPECT_EQ(pages[0].request.Value("end_time"), page_.ToDate() + " 23:59:59");
  EXPECT_EQ(ui().Text(L"LbTotalPageNum"), L"1");

  int undoable = -1;
  for (int row = 0; row < 3; ++row)
    if (RowControl(L"detailList", row, L"BtnDestroyInfo")->IsVisible()) undoable = row;
  ASSERT_GE(undoable, 0) << "the scan of 30 minutes ago may be undone";
  Click(L"BtnDestroyInfo", RowControl(L"detailList", undoable, L"BtnDestroyInfo"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return List(L"detailList")->GetCount() == 2; }, kScanWaitMs))
      << "the refreshed page";
  ASSERT_EQ(Asked("/scan/commodity/destroy").size(), 1u);
  EXPECT_EQ(Asked("/scan/commodity/destroy")[0].request.Value("id"), "11");
  for (int row = 0; row < 2; ++row) EXPECT_NE(RowControl(L"detailList", row, L"LbGoodId")->GetText(), L"");
  EXPECT_EQ(sim_->WorldCopy().scan.records.size(), 5u);
}

}  // namespace
