// End to end: the licence-plate page over hublet, apigate, the picture
// loader and the media stack against the simulator with its device chain.
// The world is the demonstration's with the plate part of
// car_license_world.json: three passes in the last hours, each with a
// picture of its own colour in the simulator's storage, two of them
// recorded on their camera around the pass. The page asks with the lane
// filter, pages the rows and downloads their pictures; a pass's detail
// plays its camera from 15 s before the pass; the plate's arrivals open a
// detail in its place; a tag the company has already is refused with its
// text.
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <json/json.h>
#include <unistd.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/windows.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cloudsim/services.h"
#include "recognition/plates/car_arrive_dlg.h"
#include "recognition/plates/car_detail_dlg.h"
#include "recognition/plates/car_detail_ui.h"
#include "recognition/plates/car_license_page.h"
#include "recognition/plates/car_license_rows.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "testkit/real_time_pump.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_load_queue.h"
#include "tests/hosted_page_fixture.h"
#include "tests/video_world_fixture.h"

namespace {

constexpr int kPlateE2eWaitMs = 20000;
// The simulator's plate (cheliu) service, where the plate tags live.
constexpr int kPlateE2eTagService = 11;

struct PlatePicture {
  const char* id;
  uint32_t colour;
};
constexpr PlatePicture kPlatePictures[] = {{"PL-1", 0xFFC02020u}, {"PL-2", 0xFF20C020u}, {"PL-3", 0xFF2020C0u}};

int64_t PlateE2eLocalSeconds(const std::string& text) {
  std::tm local{};
  if (!strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &local)) return 0;
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local));
}

class FrontdeskCarLicenseE2eTest : public HostedPageTest<CCarLicense_AppPage, VideoWorldTest> {
 protected:
  void SetUp() override {
    // The passes are written as local time when the world is read, which
    // happens before the UI base fixes the zone.
    setenv("TZ", "UTC", 1);
    tzset();
    scratch_ = std::filesystem::temp_directory_path() /
               ("vexor_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(getpid()));
    std::filesystem::create_directories(scratch_);
    for (const PlatePicture& picture : kPlatePictures)
      ASSERT_TRUE(vexgfx::Picture(64, 48, picture.colour).SaveJpeg((scratch_ / (std::string(picture.id) + ".jpg")).string()));
    std::string world;
    ASSERT_NO_FATAL_FAILURE(WritePlateWorld(&world));
    ASSERT_NO_FATAL_FAILURE(StartWorld(world));
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
  }
  void TearDown() override {
    if (CCarDetailDlg* open = CCarDetailDlg::Open()) ::SendMessageW(open->GetHWND(), WM_CLOSE, 0, 0);
    CCarArriveDlg::Destroy();
    if (HubletQzSdk* player = GetQzSdkPtr()) player->StopAllPlayer(0);
    CloseHostedPage();
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    HostedPageTest::TearDown();
    std::error_code gone;
    std::filesystem::remove_all(scratch_, gone);
  }
  // The demonstration world with its plate part replaced by the test's,
  // whose pictures are the JPEGs written to the scratch folder.
  void WritePlateWorld(std::string* path) {
    Json::Value world;
    Json::Value plates;
    ASSERT_NO_FATAL_FAILURE(ReadJson(cloudsim::testing::WorldFile("demo"), "", &world));
    ASSERT_NO_FATAL_FAILURE(
        ReadJson(std::string(FRONTDESK_SOURCE_DIR) + "/recognition/tests/car_license_world.json", scratch_.string(), &plates));
    world["plates"] = plates["plates"];
    *path = (scratch_ / "world.json").string();
    std::ofstream out(*path);
    out << Json::writeString(Json::StreamWriterBuilder(), world);
    ASSERT_TRUE(out.good());
  }
  static void ReadJson(const std::string& file, const std::string& pictures, Json::Value* value) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string filled = text.str();
    for (size_t at = filled.find("{pictures}"); at != std::string::npos; at = filled.find("{pictures}", at))
      filled.replace(at, 10, pictures);
    std::string error;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    ASSERT_TRUE(reader->parse(filled.data(), filled.data() + filled.size(), value, &error)) << file << ": " << error;
  }
  void HostThePage() {
    DirectUICore::CContainerUI* place = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenHostWindow(L"AppPlace", &place));
    page_.reset(CreateCarLicensePage(place, host_, host_->GetPaintManager()));
    ASSERT_NE(page_, nullptr);
    page_->SetHostLauncher([](int, CEventDlg*) { return 1; });
    TakeTheMainWindowsAnswers();
  }
  std::string PassTimeOf(const std::string& id) const {
    for (const cloudsim::PlateRecord& record : sim_->WorldCopy().plates.records) {
      if (record.id == id) return record.passTime;
    }
    return std::string();
  }

  std::filesystem::path scratch_;
};

TEST_F(FrontdeskCarLicenseE2eTest, TheLaneFilteredPagesShowTheirPicturesAndAPassPlaysFromFifteenSecondsBefore) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  ASSERT_NO_FATAL_FAILURE(HostThePage());
  auto* rows = dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(L"listCar"));
  ASSERT_NE(rows, nullptr);

  // The recognition tab's chain selects every plate place: the list
  // request carries each camera's car park after a body that begins with
  // the plate kind; two records a page give two pages.
  sim_->ClearJournal();
  page_->OnShow();
  ASSERT_TRUE(ClickControl(host_->FindControl(L"BtnCarRegco")));
  ASSERT_TRUE(PumpUntilRealTime([&] { return rows->GetCount() == 2 && page_->TotalPages() == 2; }, kPlateE2eWaitMs))
      << "the first page of plate records";
  std::vector<cloudsim::JournalEntry> asked = sim_->JournalFor(cloudsim::kStandardService, "/cheliu/get");
  ASSERT_EQ(asked.size(), 1u);
  const cloudsim::Request& first = asked.front().request;
  std::vector<std::string> keys;
  for (const auto& [key, value] : first.form) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"haveCarPlate", "page", "limit", "start_pass_time", "end_pass_time",
                                            "deviceIdLaneId", "data_type"}))
      << first.body;
  EXPECT_EQ(first.Value("haveCarPlate"), "2");
  EXPECT_EQ(first.Value("page"), "1");
  EXPECT_EQ(first.Value("deviceIdLaneId"), "CAR-2001-A_01,CAR-2002-A_01");
  EXPECT_EQ(first.Value("data_type"), "1");

  // The rows' pictures come from the simulator's storage into the plate
  // picture folder, each with its own colour.
  const std::string folder = GetConfigPtr()->GetCarLicensePicPath();
  auto downloaded = [&](const char* id) {
    ::InvalidateRect(host_->GetHWND(), nullptr, FALSE);
    return vexgfx::LoadImageFile(folder + id + ".jpg").has_value();
  };
  ASSERT_TRUE(PumpUntilRealTime([&] { return downloaded("PL-1") && downloaded("PL-2"); }, kPlateE2eWaitMs))
      << "the first page's pictures in " << folder;
  const std::optional<vexgfx::Surface> second = vexgfx::LoadImageFile(folder + "PL-2.jpg");
  ASSERT_TRUE(second.has_value());
  EXPECT_NEAR(static_cast<int>((second->GetPixel(32, 24) >> 8) & 0xFF), 0xC0, 16) << "the second pass's green";
  EXPECT_LT(static_cast<int>((second->GetPixel(32, 24) >> 16) & 0xFF), 0x50);

  ASSERT_TRUE(ClickControl(host_->FindControl(L"btnCarNext")));
  ASSERT_TRUE(PumpUntilRealTime([&] { return page_->CurrentPage() == 2 && rows->GetCount() == 1; }, kPlateE2eWaitMs))
      << "the second page";
  asked = sim_->JournalFor(cloudsim::kStandardService, "/cheliu/get");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked.back().request.Value("page"), "2");
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(rows->GetItemAt(0));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->FindSubControl(L"LbCarPlate")->GetText(), L"VX-303");
  ASSERT_TRUE(PumpUntilRealTime([&] { return downloaded("PL-3"); }, kPlateE2eWaitMs)) << "the second page's picture";

  // The pass's detail: the timeline 15 s before the pass, the bound camera
  // found, its token and records asked, and the recording played from there.
  const std::string passText = PassTimeOf("PL-3");
  const int64_t pass = PlateE2eLocalSeconds(passText);
  ASSERT_GT(pass, 0) << passText;
  ASSERT_TRUE(ClickControl(row->FindSubControl(L"btnCarVideo")));
  CCarDetailDlg* detail = CCarDetailDlg::Open();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->FindControl(L"lbPassTime")->GetText(), vexbase::Utf8ToWide(passText));
  EXPECT_EQ(detail->Scale()->GetCentreTime(), static_cast<uint32_t>(pass - 15));
  const HWND cell = detail->Video()->GetHWND();
  ASSERT_NE(cell, nullptr);
  PlayWndInfo record{};
  ASSERT_TRUE(PumpUntilPlayingBack(cell, &record, kPlateE2eWaitMs))
      << "the pass's recording plays; serial " << detail->Scale()->GetDeviceSn() << ", cloud list state "
      << detail->Scale()->GetCloudState() << ", device list state " << detail->Scale()->GetDeviceState()
      << ", cell state " << detail->Video()->GetPlayStateCode();
  EXPECT_EQ(record.llPlayTime, pass - 15);
  SdkChannelInfo channel{};
  ASSERT_NE(GetDevicePtr()->GetDeviceInfo(2002, 50003, 1, &channel), 0) << "the garage camera's channel";
  EXPECT_EQ(vexbase::FieldText(record.achDeviceSn), vexbase::FieldText(channel.achSerial)) << "the bound camera";
  EXPECT_FALSE(detail->FirstSeekPending());
  ASSERT_TRUE(PumpUntilRealTime([&] { return detail->Video()->GetPlayStateCode() == kCellStreamShown; }, kPlateE2eWaitMs))
      << "the cell leaves its loading look; state " << detail->Video()->GetPlayStateCode();
  ASSERT_TRUE(PumpUntilRealTime([&] { return (CentrePixelOf(cell) & 0x00FFFFFFu) != 0; }, kPlateE2eWaitMs))
      << "the player drew the recording";

  // The plate's arrivals (plate list 1) come into the arrivals dialog; its
  // detail button replaces the open detail.
  ASSERT_TRUE(ClickControl(row->FindSubControl(L"btnCarArrive")));
  CCarArriveDlg* arrivals = CCarArriveDlg::GetInstance();
  ASSERT_NE(arrivals, nullptr);
  auto* arrived = dynamic_cast<DirectUICore::CListUI*>(arrivals->FindControl(L"listCar"));
  ASSERT_NE(arrived, nullptr);
  ASSERT_TRUE(PumpUntilRealTime([&] { return IsWindowVisible(arrivals->GetHWND()) && arrived->GetCount() == 1; },
                                kPlateE2eWaitMs))
      << "VX-303's arrivals";
  EXPECT_EQ(sim_->JournalFor(cloudsim::kStandardService, "/cheliu/get").back().request.Value("szCarPlate"), "VX-303");
  auto* arrival = dynamic_cast<DirectUICore::CContainerUI*>(arrived->GetItemAt(0));
  ASSERT_NE(arrival, nullptr);
  EXPECT_EQ(arrival->FindSubControl(L"LbCarTimeS")->GetText(), vexbase::Utf8ToWide(passText));
  ASSERT_TRUE(ClickControl(arrival->FindSubControl(L"btnCarVideo")));
  CCarDetailDlg* replaced = CCarDetailDlg::Open();
  ASSERT_NE(replaced, nullptr);
  EXPECT_NE(replaced->Video()->GetHWND(), cell) << "a new detail in place of the page's";
  EXPECT_FALSE(IsWindow(cell));
  EXPECT_EQ(GetAppContext()->hCarDetailFore, replaced->Video()->GetHWND());
  ::SendMessageW(replaced->GetHWND(), WM_CLOSE, 0, 0);
  EXPECT_EQ(CCarDetailDlg::Open(), nullptr);
  EXPECT_EQ(GetAppContext()->hCarDetailFore, nullptr) << "later player notices are not routed to the closed detail";
  CCarArriveDlg::Destroy();

  // The row's tags: a new tag named like one the company has is refused
  // with its text over the tag dialog; nothing is bound and the list is
  // not asked again.
  std::wstring refusal;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* tags = dynamic_cast<DirectUICore::CAppWindow*>(&window);
    ASSERT_NE(tags, nullptr);
    ASSERT_TRUE(ClickControl(tags->FindControl(L"btnFaceUserTag")));
    PumpUntilRealTime([&] { return ui().Text(L"note") == LangText("STRING_ADD_CARTAG_EXIST"); }, kPlateE2eWaitMs);
    refusal = ui().Text(L"note");
    window.Close(2);
  });
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    EXPECT_TRUE(ui().Type(L"EditFaceTag", L"Regular"));
    EXPECT_TRUE(ui().Click(L"btnOk"));
  });
  ASSERT_TRUE(ClickControl(row->FindSubControl(L"btnCarTag")));
  EXPECT_EQ(refusal, LangText("STRING_ADD_CARTAG_EXIST"));
  const std::vector<cloudsim::JournalEntry> added = sim_->JournalFor(kPlateE2eTagService, "/tag/add");
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added.front().request.Value("tag_name"), "Regular");
  EXPECT_TRUE(sim_->JournalFor(kPlateE2eTagService, "/relation/bind").empty()) << "nothing bound after the refusal";
  EXPECT_EQ(sim_->JournalFor(cloudsim::kStandardService, "/cheliu/get").size(), 3u)
      << "the page's two and the arrivals'; the list is not asked again";
}

}  // namespace
