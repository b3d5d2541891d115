// The scan detail dialog and the tip: the six labels from one record, the
// photos named after their addresses, the epoch in a zone eight hours east,
// one dialog at a time, and "look video" asking the 24 hours from the scan.
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "cash/scan_code/scan_tip_dlg.h"
#include "testkit/fake_fixture.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/pictures/picture_load_queue.h"

namespace {

// Sets the process time zone for one scope. The destructor runs even when an ASSERT leaves the
// test early, and it goes back to UTC, not to whatever zone was set before.
class ScanInfoZone {
 public:
  explicit ScanInfoZone(const char* zone) {
    setenv("TZ", zone, 1);
    // The C library reads TZ again here, so later local time conversions use the new zone.
    tzset();
  }
  ~ScanInfoZone() {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

// Takes the creation time as epoch seconds in text form. Images fill the first and then the second
// address; with fewer given, the remaining address stays empty.
ScanCodeRecord ScanInfoRecord(const std::string& created, std::vector<std::string> images) {
  ScanCodeRecord r;
  r.id = "101";
  r.store_id = "2001";
  r.commodity_id = "T-205-55";
  r.commodity_name = "Summer tyre";
  r.tread_pattern = "asymmetric";
  r.tread_size = "205/55 R16";
  r.create_time = created;
  if (images.size() > 0) r.first_image = images[0];
  if (images.size() > 1) r.second_image = images[1];
  return r;
}

class FrontdeskScanInfoDlgTest : public FrontdeskUiTest {
 protected:
  // The picture queue is shared through Get(), so the loader and the entries of one test would
  // otherwise reach the next. The loader is stopped before the queue is emptied.
  void TearDown() override {
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    FrontdeskUiTest::TearDown();
  }
  // Keeps the order of the calls, so a test can compare the whole sequence and notice an extra
  // request.
  std::vector<std::string> ScanCalls() const {
    std::vector<std::string> found;
    for (const std::string& call : FakeHublet::Get().Calls())
      if (call.rfind("HubletMain.Scan", 0) == 0) found.push_back(call);
    return found;
  }
};

TEST_F(FrontdeskScanInfoDlgTest, TheDialogShowsTheRecordAndOnePhotoPerAddress) {
  // Every download fails at once, so nothing goes to the network; the local path checked below
  // must therefore come from the address alone.
  PicLoadQueue::Get().SetDownloader([](const char*, const char*) { return -1; });
  ScanInfoZone shanghai("Asia/Shanghai");
  CDlgScanCodeOverlayInfo dialog;
  ASSERT_TRUE(dialog.Create(nullptr, L"", WS_POPUP, 0));
  // Epoch 0 makes the zone visible: midnight UTC has to read 08:00:00 in the label.
  dialog.Fill(ScanInfoRecord("0", {"http://img.example/scan/101a.jpg"}));
  const struct {
    const wchar_t* name;
    const wchar_t* text;
  } labels[] = {{L"LblGoodId", L"T-205-55"},   {L"LblGoodName", L"Summer tyre"},
                {L"LblTireTread", L"asymmetric"}, {L"LblTireSize", L"205/55 R16"},
                {L"LblSubmitTime", L"1970-01-01 08:00:00"}, {L"LblStoreId", L"2001"}};
  for (const auto& label : labels) EXPECT_EQ(dialog.FindControl(label.name)->GetText(), label.text) << label.name;
  auto* first = dynamic_cast<CKeepPicUI*>(dialog.FindControl(L"ScanPic1"));
  auto* second = dynamic_cast<CKeepPicUI*>(dialog.FindControl(L"ScanPic2"));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetLocalPath(), CKeepPicUI::PictureFolder() + "101a.jpg");
  EXPECT_EQ(second->GetLocalPath(), "") << "no second address, no second photo";

  CDlgScanCodeOverlayTip tip(80, false);
  ASSERT_TRUE(tip.Create(nullptr, L"tip", WS_POPUP, 0));
  // 1797234000 is 07:40:00 UTC, hence 15:40:00 eight hours east. The record has no photo address
  // at all.
  tip.Fill(ScanInfoRecord("1797234000", {}));
  EXPECT_EQ(tip.FindControl(L"LblSubmitTime")->GetText(), L"2026-12-14 15:40:00");
  EXPECT_EQ(tip.FindControl(L"LblTireSize")->GetText(), L"205/55 R16");
  DestroyWindow(tip.GetHWND());
  DestroyWindow(dialog.GetHWND());
}

TEST_F(FrontdeskScanInfoDlgTest, OneDialogAtATimeAndLookVideoAsksTheDayFromTheScan) {
  const ScanCodeRecord record = ScanInfoRecord("1797234000", {});  // 2026-12-14 07:40:00 UTC
  int nested = 0;
  // The answer is registered before the dialog is shown and runs while it is open, which is the
  // only time Open() can be checked for a dialog.
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    ASSERT_NE(CDlgScanCodeOverlayInfo::Open(), nullptr);
    // Would count a second dialog if the nested call below opened one.
    ui().AnswerModal([&](DirectUICore::CWindowWnd&) { ++nested; });
    ShowScanCodeInfoDlg(record, nullptr);  // while one is open: nothing
    ui().Click(L"BtnViewScanCodeVideo");
  });
  ShowScanCodeInfoDlg(record, nullptr);
  EXPECT_EQ(nested, 0) << "no second dialog";
  EXPECT_EQ(CDlgScanCodeOverlayInfo::Open(), nullptr);
  // The range runs from the scan's second to the same second a day later, and the store's devices
  // are asked after the goods.
  EXPECT_EQ(ScanCalls(), (std::vector<std::string>{
                             "HubletMain.ScanGetCommodityList 1 1 500 0 2001 2026-12-14 07:40:00 2026-12-15 07:40:00 0",
                             "HubletMain.ScanCodeGetDeviceList 2001"}));
}

}  // namespace
