// End to end: the loss-prevention page, opened through its launcher entry,
// against the simulator's small world with the trades of
// cash_protect_world.json (dated in the last seven days) through hublet,
// apigate and the relay. Seven days of the application's stores are asked;
// the exception tiles show the world's cases with their pictures fetched
// into the cash-picture folder, the hover popup lists the flagged sub
// trades, two verdicts reach the service and take the case off the list;
// the cashier tab pages the world's trades, and a column switched off in
// the chooser stays off when the page is opened again. A cashier row's
// receipt opens the cash view, whose playback plays the till's bound camera
// with the receipt; its download with the receipt laid over becomes one
// record task, which a second download reuses; the analysis tab's ring
// legend shows the world's rates.
#include <hublet/hublet.h>
#include <json/json.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cash/protect/cash_protect_mark_dlg.h"
#include "cash/protect/cash_protect_play_dlg.h"
#include "ui/controls/cash_scale_ui.h"
#include "cash/protect/dlg_cash_protect_info.h"
#include "cash/overlay/dlg_cash_select_dev.h"
#include "playback/downloads/download_record_init.h"
#include "base/wm_ui_ids.h"
#include "cash/protect/cash_protect_page.h"
#include "cloudsim/services.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "testkit/real_time_pump.h"
#include "tests/e2e_texts.h"
#include "tests/sim_world_fixture.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_load_queue.h"

namespace {

constexpr int kProtectWaitMs = 15000;
// A trade's download holds the whole span asked for, and its receipt is
// laid over every picture of it.
constexpr int kProtectComposeWaitMs = 180000;
const char* const kUnusualPath = "/pos/loss_prevent/get_unusual_cashier_list";
const char* const kCashierPath = "/pos/loss_prevent/get_cashier_list";
const char* const kMarkPath = "/pos/loss_prevent/correct_all";

std::string ProtectDayText(int daysBack) {
  const cash_protect::CalendarDay day =
      cash_protect::AddDays(cash_protect::LocalDayOf(static_cast<int64_t>(std::time(nullptr))), -daysBack);
  char text[16];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d", day.year, day.month, day.day);
  return text;
}

// "{day-N}" becomes the date N days before today, "{storage}" the
// simulator's file storage.
std::string ProtectFilled(std::string text, const std::string& storage) {
  for (size_t at = text.find("{day-"); at != std::string::npos; at = text.find("{day-", at)) {
    const size_t end = text.find('}', at);
    const int back = std::stoi(text.substr(at + 5, end - at - 5));
    text.replace(at, end - at + 1, ProtectDayText(back));
  }
  for (size_t at = text.find("{storage}"); at != std::string::npos; at = text.find("{storage}", at))
    text.replace(at, 9, storage);
  return text;
}

class FrontdeskCashProtectE2eTest : public SimWorldTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartWith(cloudsim::testing::WorldOptions("small"))); }
  void StartWith(const cloudsim::Options& options) {
    ASSERT_NO_FATAL_FAILURE(StartSimulator(options));
    StartUi();
    PicLoadQueue::Get().Clear();
  }
  void TearDown() override {
    ClosePage();
    if (host_ && IsWindow(host_->GetHWND())) DestroyWindow(host_->GetHWND());
    host_ = nullptr;
    if (AppContext* context = GetAppContext(); context && mainWnd_) context->hMainWnd = mainWnd_;
    StopThePictureQueue();
    SimWorldTest::TearDown();
  }
  // The world's loss-prevention trades and kinds, and a JPEG of its own for
  // every picture address.
  void AddTheWorldsTrades() {
    std::ifstream file(std::string(FRONTDESK_SOURCE_DIR) + "/cash/tests/cash_protect_world.json");
    std::stringstream text;
    text << file.rdbuf();
    Json::Value world;
    ASSERT_TRUE(Json::Reader().parse(ProtectFilled(text.str(), sim_->BaseUrl(cloudsim::kStorageService)), world));
    uint32_t colour = 0xFF203040;
    for (const Json::Value& trade : world["trades"]) {
      if (!trade.isMember("img_url")) continue;
      const std::string path = E2eUrlPath(trade["img_url"].asString());
      sim_->Script({cloudsim::kStorageService, "GET", path},
                   cloudsim::Answer::Text(200, E2eJpegBytes("protect_e2e_" + trade["trade_id"].asString() + ".jpg", colour), "image/jpeg"));
      colour += 0x00102030;
    }
    sim_->EditWorld([&](cloudsim::World& edited) {
      edited.cash.abnormalTypes.clear();
      for (const Json::Value& kind : world["abnormal_types"])
        edited.cash.abnormalTypes.push_back({kind["abnormal_type"].asInt(), kind["type_name"].asString()});
      for (const Json::Value& entry : world["trades"]) {
        cloudsim::PosTrade trade;
        trade.tradeId = entry["trade_id"].asString();
        trade.storeId = entry["store_id"].asInt64();
        trade.posDeviceId = entry["device_auto_id"].asInt64();
        trade.tradeNo = entry["trade_no"].asString();
        trade.tradeTime = entry["trade_time"].asString();
        if (entry.isMember("loss")) trade.caseJson = Json::FastWriter().write(entry["loss"]);
        Json::Value object = entry;
        object.removeMember("loss");
        object["store_id"] = std::to_string(trade.storeId);
        object["device_auto_id"] = std::to_string(trade.posDeviceId);
        trade.objectJson = Json::FastWriter().write(object);
        edited.cash.trades.push_back(trade);
      }
    });
  }
  // A window of its own takes the main window's place for the relay's
  // answers; the page is built into its holder by the launcher entry.
  void OpenPage() {
    if (!host_) {
      host_ = new DirectUICore::CAppWindow(
          L"<Window size=\"1400,900\"><VerticalLayout name=\"ProtectHolder\"/></Window>", 255, false);
      ASSERT_TRUE(host_->Create(nullptr, L"loss prevention", WS_POPUP, 0, 0, 0, 1400, 900));
      host_->ShowWindow(true);
      // Watched before the page filters its messages, so that a message
      // the page handles is seen too (the moment it is handled).
      ui().Watch(host_->GetPaintManager());
      ui().Pump();
      mainWnd_ = GetAppContext()->hMainWnd;
      GetAppContext()->hMainWnd = host_->GetHWND();
    }
    auto* holder = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"ProtectHolder"));
    ASSERT_NE(holder, nullptr);
    page_ = OpenCashProtectPage(holder, host_);
    ASSERT_NE(page_, nullptr);
    page_->OnShow();
    ASSERT_TRUE(PumpUntilRealTime([&] { return page_->ChosenStores() == std::vector<int>{301}; }, kProtectWaitMs))
        << "the stores of the application: " << page_->ChosenStores().size() << " chosen, "
        << sim_->JournalFor(cloudsim::kStandardService, "/widget/filter/store").size() << " asked";
  }
  void ClosePage() {
    if (!page_) return;
    UnhostPage(*page_, host_->GetPaintManager());
    page_.reset();
    if (auto* holder = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"ProtectHolder")))
      holder->RemoveAll();
  }
  DirectUICore::CContainerUI* Container(const wchar_t* name) {
    return dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(name));
  }
  DirectUICore::CControlUI* Part(const wchar_t* container, int index, const wchar_t* name) {
    return host_->GetPaintManager().FindSubControlByName(Container(container)->GetItemAt(index), name);
  }
  bool Shows(const wchar_t* container, int count, const wchar_t* queryButton) {
    return PumpUntilRealTime(
        [&] {
          host_->GetPaintManager().UpdateLayout();
          return Container(container)->GetCount() == count && ui().Enabled(queryButton);
        },
        kProtectWaitMs);
  }
  static bool ClickIn(DirectUICore::CAppWindow& window, DirectUICore::CControlUI* control, vexuidriver::UiDriver& ui) {
    if (!control) return false;
    window.GetPaintManager().UpdateLayout();
    const RECT rc = control->GetPos();
    return ui.ClickAt(window.GetPaintManager(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }
  // The world's trades, the camera bound to trade LP-1's till (7003) with
  // the trade's minutes on its card, the account's right to download
  // (16) beside playback (15), signed in and the page open.
  void OpenPageWithTheTillsRecords(CFrontdeskApp& app) {
    ASSERT_NO_FATAL_FAILURE(AddTheWorldsTrades());
    const int64_t tradeTime = CashLocalTextSeconds(ProtectDayText(1) + " 10:15:00");
    sim_->EditWorld([&](cloudsim::World& edited) {
      for (cloudsim::Device& device : edited.devices)
        if (device.autoId == 7003) device.records.push_back({tradeTime - 120, tradeTime + 120});
    });
    sim_->EditWorld([](cloudsim::World& edited) {
      for (cloudsim::UserRights& rights : edited.widgets.rights)
        if (rights.userId == 501) rights.permissions.push_back("100010041005");
    });
    ASSERT_NO_FATAL_FAILURE(SignInWithChannels(app, kProtectWaitMs));
    ASSERT_TRUE(PumpUntilRealTime(
        [] {
          std::vector<SdkCashAbnormalItem> kinds;
          return GetMainPtr()->GetAbnormalList(&kinds) == 7;
        },
        kProtectWaitMs));
    ASSERT_NE(GetLoginPtr()->HasRight(15), 0);
    ASSERT_NE(GetLoginPtr()->HasRight(16), 0);
    ASSERT_NO_FATAL_FAILURE(OpenPage());
  }
  // The camera choice that opens next is answered with a download with
  // the receipt laid over.
  void AnswerTheCameraChoiceWithTheReceipt() {
    ui().AnswerModal([this](DirectUICore::CWindowWnd& window) {
      auto& choice = dynamic_cast<CDlgCashSelectDev&>(window);
      DirectUICore::CControlUI* button =
          choice.GetPaintManager().FindSubControlByName(choice.GetPaintManager().GetRoot(), L"BtnDlOverlayVideo");
      ASSERT_NE(button, nullptr);
      ASSERT_TRUE(ClickControl(button));
    });
  }
  // The tasks of trade N-LP-1 downloaded with its receipt ("#overlay").
  static std::vector<RecordTaskView> OverlayTasksOfTheFirstRow() {
    std::vector<RecordTaskView> found;
    for (const RecordTaskView& task : ListRecordTasks())
      if (task.recordId.find("#N-LP-1#") != std::string::npos && task.recordId.size() > 8 &&
          task.recordId.compare(task.recordId.size() - 8, 8, "#overlay") == 0)
        found.push_back(task);
    return found;
  }
  std::string SavedUserConfig() const {
    std::error_code failed;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DataFolder(), failed)) {
      if (entry.path().filename() != "config.ini") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      if (text.str().find("[CashProtect]") != std::string::npos) return text.str();
    }
    return {};
  }

  DirectUICore::CAppWindow* host_ = nullptr;
  std::unique_ptr<CCashProtect_AppPage> page_;
  HWND mainWnd_ = nullptr;
};

TEST_F(FrontdeskCashProtectE2eTest, ExceptionTilesMarkTwoVerdictsAndTheCashierTabKeepsItsColumns) {
  ASSERT_NO_FATAL_FAILURE(AddTheWorldsTrades());
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInWithChannels(app, kProtectWaitMs));
  ASSERT_TRUE(PumpUntilRealTime(
      [] {
        std::vector<SdkCashAbnormalItem> kinds;
        return GetMainPtr()->GetAbnormalList(&kinds) == 7;
      },
      kProtectWaitMs))
      << "the service's seven kinds";
  const std::string pictures = GetConfigPtr()->GetCashPicPath();
  ASSERT_TRUE(vexbase::EnsureFolder(pictures));
  ASSERT_NO_FATAL_FAILURE(OpenPage());

  // Seven days of the application's store: three open cases.
  ASSERT_TRUE(ui().Click(L"BtnCashpExceptPage"));
  ASSERT_TRUE(Shows(L"TtCashe", 3, L"btnCasheQuery")) << Container(L"TtCashe")->GetCount() << " tiles";
  const std::vector<cloudsim::JournalEntry> asked = sim_->JournalFor(cloudsim::kStandardService, kUnusualPath);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().request.Value("store_ids"), "301");
  EXPECT_EQ(asked.back().request.Value("start_date"), ProtectDayText(6));
  EXPECT_EQ(asked.back().request.Value("end_date"), ProtectDayText(0));
  EXPECT_EQ(Part(L"TtCashe", 0, L"LbState")->GetText(), L"large amount");
  EXPECT_EQ(Part(L"TtCashe", 1, L"LbState")->GetText(), L"Cancelled trade");
  EXPECT_EQ(Part(L"TtCashe", 2, L"LbState")->GetText(), L"unknown kind") << "a kind outside 1..32 still shows";
  for (const char* name : {"LP-1_2.jpg", "LP-2_5.jpg", "LP-3_40.jpg"}) {
    EXPECT_TRUE(PumpUntilRealTime(
        [&] {
          host_->GetPaintManager().GetRoot()->Invalidate();
          return std::filesystem::exists(pictures + name);
        },
        kProtectWaitMs))
        << name << " in the cash-picture folder";
  }

  // The hover popup lists the flagged trades' lines, not the unflagged one.
  // The mouse moves onto the tile's corner, as a user's does: the popup,
  // which covers the tile, stays while the mouse is on it.
  const RECT tile = Container(L"TtCashe")->GetItemAt(0)->GetPos();
  SendMessageW(host_->GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(tile.left + 2, tile.top + 2));
  ui().Pump();
  ASSERT_NE(page_->ExceptPopup(), nullptr);
  ASSERT_TRUE(page_->ExceptPopup()->IsVisible());
  auto* lines = dynamic_cast<DirectUICore::CContainerUI*>(
      host_->GetPaintManager().FindSubControlByName(page_->ExceptPopup(), L"vtTitle"));
  ASSERT_NE(lines, nullptr);
  std::vector<std::wstring> shown;
  for (int k = 0; k < lines->GetCount(); ++k) shown.push_back(lines->GetItemAt(k)->GetText());
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"large amount", L"over 500", L"night", L"discount", L"twice the limit"}));

  // Kind 2 (the head trade) judged normal, kind 4 (a further trade)
  // confirmed: one request, and the case goes.
  ui().AnswerModal([this](DirectUICore::CWindowWnd& window) {
    auto& mark = dynamic_cast<CDlgCashProtectMark&>(window);
    auto* rows = dynamic_cast<DirectUICore::CContainerUI*>(mark.FindControl(L"vtExceptMark"));
    ASSERT_NE(rows, nullptr);
    const auto option = [&](int position, int index) {
      auto* row = dynamic_cast<DirectUICore::CContainerUI*>(rows->GetItemAt(position));
      return row ? row->GetItemAt(index) : nullptr;
    };
    EXPECT_TRUE(ClickIn(mark, option(1, 1), ui()));
    EXPECT_TRUE(ClickIn(mark, option(3, 2), ui()));
    EXPECT_EQ(mark.VerdictText(), "LP-1_2,LP-1-b_1");
    EXPECT_TRUE(ui().Click(L"btnOk"));
  });
  // The popup goes once the cursor is not over it.
  SendMessageW(host_->GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !page_->ExceptPopup()->IsVisible(); }, kProtectWaitMs));
  const int modals = ui().ModalCount();
  // The pointer on the tile's mark button brings the popup over the tile:
  // the popup's mark button is the one the user then clicks.
  ASSERT_TRUE(HoverControl(Part(L"TtCashe", 0, L"BtnCasheMark")));
  ASSERT_TRUE(page_->ExceptPopup()->IsVisible());
  host_->GetPaintManager().UpdateLayout();
  ASSERT_TRUE(
      ClickIn(*host_, host_->GetPaintManager().FindSubControlByName(page_->ExceptPopup(), L"BtnCasheMark"), ui()));
  ASSERT_EQ(ui().ModalCount(), modals + 1) << "the mark dialog";
  ASSERT_TRUE(PumpUntilRealTime([&] { return !sim_->JournalFor(cloudsim::kStandardService, kMarkPath).empty(); },
                                kProtectWaitMs));
  const std::vector<cloudsim::JournalEntry> marks = sim_->JournalFor(cloudsim::kStandardService, kMarkPath);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].request.Value("ids"), "LP-1_2,LP-1-b_1");
  ASSERT_TRUE(Shows(L"TtCashe", 2, L"btnCasheQuery")) << "the marked case leaves the list";
  EXPECT_EQ(Part(L"TtCashe", 0, L"LbState")->GetText(), L"Cancelled trade");

  // The cashier tab: twelve trades are two pages; the device column is
  // switched off and saved in the user's config.ini.
  ASSERT_TRUE(ui().Click(L"BtnCashpHousePage"));
  ASSERT_TRUE(Shows(L"listCashh", 10, L"btnCashhQuery")) << Container(L"listCashh")->GetCount() << " rows";
  EXPECT_EQ(ui().Text(L"lbCashhTotal"), L"2");
  EXPECT_EQ(Part(L"listCashh", 0, L"LbDevice")->GetText(), L"Front till camera");
  EXPECT_TRUE(Part(L"listCashh", 0, L"LbDevice")->IsVisible());
  ASSERT_TRUE(ui().Click(L"btnCashhChoose"));
  ASSERT_TRUE(ui().Click(L"BtnCashChoose1"));
  EXPECT_EQ(GetConfigPtr()->GetCashCheckOption(1), 0);
  EXPECT_FALSE(Part(L"listCashh", 0, L"LbDevice")->IsVisible());
  EXPECT_NE(SavedUserConfig().find("checkdev=0"), std::string::npos) << SavedUserConfig();

  // Opened again, the page reads the saved choice.
  ClosePage();
  ASSERT_NO_FATAL_FAILURE(OpenPage());
  EXPECT_FALSE(ui().Selected(L"BtnCashChoose1"));
  ASSERT_TRUE(ui().Click(L"BtnCashpHousePage"));
  ASSERT_TRUE(Shows(L"listCashh", 10, L"btnCashhQuery"));
  EXPECT_FALSE(Part(L"listCashh", 0, L"LbDevice")->IsVisible());
  EXPECT_FALSE(Container(L"htCashhListHead")->GetItemAt(1)->IsVisible());
  EXPECT_EQ(Part(L"listCashh", 0, L"LbCashId")->GetText(), L"N-LP-1");
  EXPECT_EQ(Part(L"listCashh", 1, L"LbState")->GetText(), L"chargeback");
  EXPECT_EQ(Part(L"listCashh", 2, L"LbState")->GetText(), LangText("STRING_NORMAL")) << "code 40 is no listed kind";
  ASSERT_TRUE(ui().Click(L"btnCashhNext"));
  ASSERT_TRUE(Shows(L"listCashh", 2, L"btnCashhQuery"));
  EXPECT_EQ(ui().Text(L"edCashhNum"), L"2");
  EXPECT_FALSE(Part(L"listCashh", 1, L"LbDevice")->IsVisible());
  const std::vector<cloudsim::JournalEntry> pages = sim_->JournalFor(cloudsim::kStandardService, kCashierPath);
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.back().request.Value("page"), "2");
}

// The world's cases by kind, and their share of all cases as the service
// writes it.
std::map<int, int> ProtectCaseKinds(const Json::Value& world, int* cases) {
  std::map<int, int> kinds;
  *cases = 0;
  for (const Json::Value& trade : world["trades"]) {
    if (!trade.isMember("loss")) continue;
    ++kinds[std::stoi(trade["loss"]["type"].asString())];
    ++*cases;
  }
  return kinds;
}

std::string ProtectProbe(const std::string& path) {
  const std::string command = "ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of default=nw=1:nk=1 '" +
                              path + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[128];
    while (std::fgets(line, sizeof(line), pipe)) out += line;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// One frame of a video, `seconds` in, as 8-bit luma (ffmpeg), with its
// size; empty when it could not be read.
struct ProtectFrame {
  int width = 0;
  int height = 0;
  double duration = 0;
  std::string luma;
  int Mean(int x0, int y0, int x1, int y1) const {
    long sum = 0;
    long count = 0;
    for (int y = y0; y < y1 && y < height; ++y)
      for (int x = x0; x < x1 && x < width; ++x, ++count) sum += static_cast<unsigned char>(luma[y * width + x]);
    return count ? static_cast<int>(sum / count) : -1;
  }
};

ProtectFrame ProtectFrameAt(const std::string& path, double seconds) {
  ProtectFrame frame;
  const auto run = [](const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[65536];
      size_t got = 0;
      while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, got);
      pclose(pipe);
    }
    return out;
  };
  const std::string size = run("ffprobe -v error -select_streams v:0 -show_entries stream=width,height:format=duration "
                               "-of default=nw=1:nk=1 '" + path + "' 2>/dev/null");
  std::istringstream fields(size);
  fields >> frame.width >> frame.height >> frame.duration;
  if (frame.width <= 0 || frame.height <= 0) return frame;
  char at[32];
  std::snprintf(at, sizeof(at), "%.3f", std::min(seconds, std::max(0.0, frame.duration - 0.2)));
  frame.luma = run(std::string("ffmpeg -v error -ss ") + at + " -i '" + path +
                   "' -frames:v 1 -f rawvideo -pix_fmt gray - 2>/dev/null");
  if (frame.luma.size() != static_cast<size_t>(frame.width) * frame.height) frame.luma.clear();
  return frame;
}

TEST_F(FrontdeskCashProtectE2eTest, AReceiptPlaysTheTillsCameraAndItsDownloadWithTheReceiptIsOneTask) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(OpenPageWithTheTillsRecords(app));

  // The analysis tab: the ring legend shows the world's cases by kind.
  std::ifstream file(std::string(FRONTDESK_SOURCE_DIR) + "/cash/tests/cash_protect_world.json");
  std::stringstream text;
  text << file.rdbuf();
  Json::Value world;
  ASSERT_TRUE(Json::Reader().parse(text.str(), world));
  int cases = 0;
  const std::map<int, int> kinds = ProtectCaseKinds(world, &cases);
  ASSERT_TRUE(PumpUntilRealTime([&] { return page_->Overview().nTotalUnusualTradeCount == cases; }, kProtectWaitMs))
      << page_->Overview().nTotalUnusualTradeCount << " cases";
  host_->GetPaintManager().UpdateLayout();
  const int legendKinds[] = {1, 2, 3, 4, 5, 7, 6};
  int checked = 0;
  for (int row = 1; row <= 7; ++row) {
    const auto found = kinds.find(legendKinds[row - 1]);
    if (found == kinds.end()) continue;
    ++checked;
    EXPECT_EQ(ui().Text((L"lbCashaEPCnt" + std::to_wstring(row)).c_str()), std::to_wstring(found->second));
    EXPECT_EQ(ui().Text((L"lbCashaEPRate" + std::to_wstring(row)).c_str()),
              std::to_wstring(found->second * 100 / cases) + L"%");
  }
  EXPECT_GT(checked, 0) << "a kind of the legend among the world's cases";

  // A cashier row's receipt: the cash view with the service's receipt; its
  // playback asks the till's cameras and plays the one bound camera.
  ASSERT_TRUE(ui().Click(L"BtnCashpHousePage"));
  ASSERT_TRUE(Shows(L"listCashh", 10, L"btnCashhQuery"));
  ASSERT_EQ(Part(L"listCashh", 0, L"LbCashId")->GetText(), L"N-LP-1");
  std::string viewed;
  int receiptRows = 0;
  bool playing = false;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto& info = dynamic_cast<CDlgCashProtectInfo&>(window);
    viewed = vexbase::FieldText(info.Head().achTradeId);
    auto* receipt = dynamic_cast<DirectUICore::CContainerUI*>(info.FindControl(L"CashInfoExpend"));
    receiptRows = receipt ? receipt->GetCount() : 0;
    ASSERT_TRUE(ClickControl(info.FindControl(L"btnVideo")));
    playing = PumpUntilRealTime([] { return OpenCashProtectPlayWindow() != nullptr; }, kProtectWaitMs);
  });
  const int modals = ui().ModalCount();
  ASSERT_TRUE(ClickIn(*host_, Part(L"listCashh", 0, L"btnCashHInfo"), ui()));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().ModalCount() == modals + 1; }, kProtectWaitMs)) << "the cash view";
  EXPECT_EQ(viewed, "LP-1");
  EXPECT_GT(receiptRows, 3) << "the receipt's lines";
  ASSERT_TRUE(playing) << "the bound camera plays";
  CCashProtectPlayDlg* play = OpenCashProtectPlayDialog();
  ASSERT_NE(play, nullptr);
  EXPECT_STREQ(play->Case().achTradeId, "LP-1");
  EXPECT_EQ(play->Case().nDeviceId, 7003) << "the camera bound to till 8101";
  EXPECT_EQ(play->Case().nChannel, 1);
  ASSERT_TRUE(PumpUntilRealTime([&] { return play->ReceiptPresent(); }, kProtectWaitMs)) << "the receipt of the trade";
  EXPECT_STREQ(play->Receipt().achTradeNo, "N-LP-1");
  DeviceTokenInfo token{};
  EXPECT_TRUE(PumpUntilRealTime([&] { return GetQzSdkPtr()->GetDeviceTokenInfo(7003, 1, &token) != 0; },
                                kProtectWaitMs))
      << "the camera's play token";
  ::SendMessageW(play->GetHWND(), WM_CLOSE, 0, 0);
  ui().Pump();
  EXPECT_EQ(OpenCashProtectPlayWindow(), nullptr);

  // The row's download with the receipt: the device choice, then one task
  // keyed by the camera, the ticket and the trade time, marked "#overlay".
  AnswerTheCameraChoiceWithTheReceipt();
  const int choices = ui().ModalCount();
  ASSERT_TRUE(ClickIn(*host_, Part(L"listCashh", 0, L"btnCashHDownload"), ui()));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().ModalCount() == choices + 1; }, kProtectWaitMs)) << "the choice";
  ASSERT_TRUE(PumpUntilRealTime([&] { return OverlayTasksOfTheFirstRow().size() == 1; }, kProtectWaitMs))
      << "the download task of the trade";
  const std::string key = OverlayTasksOfTheFirstRow()[0].recordId;
  EXPECT_EQ(key.find(vexbase::FieldText(token.achSerial) + "#N-LP-1#"), 0u) << key;
  RecordTaskView done;
  if (PumpUntilRealTime([&] { return FindRecordTask(vexbase::Utf8ToWide(key), &done) && done.state == 4; },
                        kProtectComposeWaitMs)) {
    const std::string video = done.folder + done.showName;
    EXPECT_EQ(ProtectProbe(video), "h264") << video;
    // The receipt (white on half-transparent black) is laid over the video
    // from row 100 down: at the trade time (60 s into the task's span, or
    // the last frame of the simulator's shorter clip) the rows under its top
    // edge are about half as bright as those just above it.
    const ProtectFrame frame = ProtectFrameAt(video, 60.0);
    ASSERT_FALSE(frame.luma.empty()) << video;
    const int above = frame.Mean(0, 86, frame.width, 98);
    const int under = frame.Mean(0, 101, frame.width, 108);
    EXPECT_GT(above, 40) << "the camera's picture";
    EXPECT_LT(under * 10, above * 7) << "the receipt's window over the video: " << under << " under, " << above
                                     << " above";
  } else {
    ADD_FAILURE() << "the download did not finish: state " << done.state;
  }

  // The same trade again finds its task: no second task, the download page
  // comes up instead.
  ui().ClearRecords();
  AnswerTheCameraChoiceWithTheReceipt();
  ASSERT_TRUE(ClickIn(*host_, Part(L"listCashh", 0, L"btnCashHDownload"), ui()));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().SawMessage(WM_UI_SHOW_DOWNLOAD_TAB); }, kProtectWaitMs))
      << "the existing task is shown";
  EXPECT_EQ(OverlayTasksOfTheFirstRow().size(), 1u);
}

// A trade's receipt held as long as its download's composition takes,
// however loaded the machine: the service settings give the client's
// requests a limit longer than the hold, which the test ends itself.
constexpr uint32_t kReceiptHoldMs = 2 * kProtectComposeWaitMs;
constexpr int kLateReceiptRequestLimitMs = 3 * kProtectComposeWaitMs;

class FrontdeskCashProtectLateReceiptE2eTest : public FrontdeskCashProtectE2eTest {
 protected:
  void SetUp() override {
    cloudsim::Options options = cloudsim::testing::WorldOptions("small");
    options.clientSettings.push_back({"service", "request_limit_ms", std::to_string(kLateReceiptRequestLimitMs)});
    ASSERT_NO_FATAL_FAILURE(StartWith(options));
  }
};

// The receipt's answer is held until the download is composed without it:
// when it comes, no picture of it is left beside the video.
TEST_F(FrontdeskCashProtectLateReceiptE2eTest, AReceiptThatComesAfterItsDownloadWasComposedLeavesNoPicture) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(OpenPageWithTheTillsRecords(app));
  ASSERT_TRUE(ui().Click(L"BtnCashpHousePage"));
  ASSERT_TRUE(Shows(L"listCashh", 10, L"btnCashhQuery"));
  ASSERT_EQ(Part(L"listCashh", 0, L"LbCashId")->GetText(), L"N-LP-1");
  // Held until the composition is seen finished, past the wait for it.
  const cloudsim::RouteKey receipt{cloudsim::kStandardService, "GET", "/pos/loss_prevent/get_receipt_detail"};
  sim_->InjectFault(receipt, cloudsim::Fault::Delay(kReceiptHoldMs));
  // A task of the trade left by an earlier download goes to the dustbin,
  // which the page replaces by a new one.
  for (const RecordTaskView& earlier : OverlayTasksOfTheFirstRow())
    ASSERT_EQ(GetStreamPtr()->DustbinDownloadRecord(earlier.recordId.c_str()), 0);
  AnswerTheCameraChoiceWithTheReceipt();
  ASSERT_TRUE(ClickIn(*host_, Part(L"listCashh", 0, L"btnCashHDownload"), ui()));
  ASSERT_TRUE(PumpUntilRealTime([] { return OverlayTasksOfTheFirstRow().size() == 1; }, kProtectWaitMs))
      << "the download task of the trade";
  RecordTaskView task = OverlayTasksOfTheFirstRow()[0];
  const std::wstring key = vexbase::Utf8ToWide(task.recordId);
  // The composition re-encodes every picture of the span: it is waited for
  // as long as the other downloads with the receipt are.
  ASSERT_TRUE(PumpUntilRealTime([&] { return FindRecordTask(key, &task) && task.state == 4; }, kProtectComposeWaitMs))
      << "the download composed while its receipt is held: state " << task.state;
  ASSERT_EQ(sim_->JournalFor(cloudsim::kStandardService, receipt.path).size(), 1u) << "the receipt asked for";
  ASSERT_FALSE(ui().SawMessage(WM_UI_CASH_INFO)) << "the receipt's hold ended before the composition did";
  ui().ClearRecords();
  sim_->ReleaseHeld();
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().SawMessage(WM_UI_CASH_INFO); }, kProtectWaitMs))
      << "the receipt's answer";
  std::vector<std::string> files;
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(task.folder, failed))
    files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{task.showName}) << task.folder;
  EXPECT_EQ(ProtectProbe(task.folder + task.showName), "h264");
}

}  // namespace
