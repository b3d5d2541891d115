// What the device configuration pages write when the user changes them:
// each table row is a control action and the setting record the business
// layer is handed, compared byte for byte with a record laid out here by
// its offsets. Loading a page writes nothing.
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/progress.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "video/overlays/cash_info_cache.h"
#include "devconfig/device_config_dlg.h"
#include "base/stores/keliu_logic.h"
#include "devconfig/simple_polygon.h"
#include "devconfig/week_period_ui.h"
#include "devconfig/tests/devconfig_dlg_fixture.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"
#include "video/cells/cell_wnd.h"

namespace {

// These three ids tie the parts of a test together: every GoldenRecord starts with them, the
// channel is opened with them, and the scripted play windows and machine bindings carry them so
// that they match. Expected call strings such as "ScanCodeDeviceSet 4711 1 1" spell them out, so a
// change here must reach those strings too.
constexpr int32_t kWriteStore = 11;
constexpr int32_t kWriteDevice = 4711;
constexpr int32_t kWriteChannel = 1;
// Byte offsets of the record (the value area starts at 152).
constexpr size_t kAtType = 144;
// The offsets below build on this one: text at 216, x at 280, y at 284, the width list at 288, and
// the three trailing values at 352, 356 and 360. As literals they catch a field that moves in the
// client's structure, which offsets taken from that structure would not.
constexpr size_t kAtValues = 152;
constexpr size_t kAtText = kAtValues + 64;
constexpr size_t kAtX = kAtValues + 128;
constexpr size_t kAtY = kAtValues + 132;
constexpr size_t kAtWidthList = kAtValues + 136;
constexpr size_t kAtValue = kAtValues + 200;
// The second and third value are where nLevel and nStrength travel: a loaded backlight nLevel of
// 33 is expected back at this offset, and a loaded inhibition nStrength of 42 at the next one.
constexpr size_t kAtValue2 = kAtValues + 204;
constexpr size_t kAtValue3 = kAtValues + 208;

// A record laid out by offsets, independent of the client's structures.
struct GoldenRecord {
  // Starting from zeros makes the comparison strict: each byte a test doesn't set must be zero in
  // the sent record, so a stray value in an unrelated field fails the row.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(sizeof(SdkDeviceSettingParam), 0);
  explicit GoldenRecord(int type) {
    Int(0, kWriteStore);
    Int(4, kWriteDevice);
    Int(8, kWriteChannel);
    Int(kAtType, type);
  }
  // The setters return the record so that a row can chain them in one expression. They check no
  // bounds, so the offset plus the size of the value must stay within the record.
  GoldenRecord& Int(size_t at, int32_t value) {
    std::memcpy(bytes.data() + at, &value, sizeof(value));
    return *this;
  }
  // Copies the characters without a terminator and relies on the zeros already there to end the
  // string. Setting a shorter text over a longer one would leave the old tail behind.
  GoldenRecord& Text(size_t at, const std::string& text) {
    std::memcpy(bytes.data() + at, text.data(), text.size());
    return *this;
  }
  GoldenRecord& Byte(size_t at, uint8_t value) {
    bytes[at] = value;
    return *this;
  }
};

// The first differing byte, or -1.
long FirstDifference(const SdkDeviceSettingParam& sent, const GoldenRecord& expected) {
  // Comparing raw bytes covers the whole record, including fields that a test doesn't know about
  // and any padding, which a field-by-field comparison would pass over.
  const auto* raw = reinterpret_cast<const uint8_t*>(&sent);
  for (size_t i = 0; i < expected.bytes.size(); ++i) {
    // The index points straight at the field: 144 is the setting type, 352 the first trailing
    // value.
    if (raw[i] != expected.bytes[i]) return static_cast<long>(i);
  }
  return -1;
}

// A window standing for a live video cell: it keeps the ids of the
// messages sent to it.
class CellMessageCatcher {
 public:
  CellMessageCatcher() {
    // A window class can be registered once per process under a name, while several tests or
    // repeated runs may build a catcher. The static initializer runs on the first construction and
    // is skipped afterwards.
    static const bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = &CellMessageCatcher::Procedure;
      wc.lpszClassName = L"FrontdeskDevconfigCellCatcher";
      return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    // The window is created without WS_VISIBLE, so it stays off the screen; it serves as a real
    // handle that can receive messages.
    hwnd_ = CreateWindowExW(0, L"FrontdeskDevconfigCellCatcher", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                            nullptr);
    // The window keeps this object's address, so a catcher must not be copied or moved. Messages
    // sent during creation arrive before this line and find a null pointer, which Procedure checks
    // for.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~CellMessageCatcher() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }
  // Counts over the catcher's whole life, since nothing resets the list. A test that checks twice
  // has to expect the running total.
  int Count(UINT id) const { return static_cast<int>(std::count(received_.begin(), received_.end(), id)); }

 private:
  static LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CellMessageCatcher*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Ids below WM_USER are the system's own window messages; leaving them out keeps the list to
    // what the application sends.
    if (self && msg >= WM_USER) self->received_.push_back(msg);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  HWND hwnd_ = nullptr;
  std::vector<UINT> received_;
};

// A test fills the device's answers through Answer, opens a page with LoadPage, then acts on
// controls and looks at Writes. Channel name and device type are read when the page opens, so a
// test that needs others sets them before LoadPage.
class FrontdeskDeviceConfigWritesTest : public DevconfigDialogFixture {
 protected:
  // Scripts the rights, the capability and the kept stream before opening the page, because the
  // dialog asks for them while it loads. A keptStream of 1 means the main stream and 0 the sub
  // stream. It can be called again in one test to load the page with new answers.
  void LoadPage(int page, bool editor, int capability = 0, int keptStream = 1) {
    hub().Script("HubletLogin.HasRole101", editor ? 1 : 0);
    hub().Script("HubletQzSdk.GetDeviceFunctionUser", capability);
    hub().Script("HubletDevice.GetDeviceRateType", keptStream);
    ASSERT_NO_FATAL_FAILURE(
        OpenPage(DevconfigChannelOf(channelName_.c_str(), "SNWRITES", kWriteStore, kWriteDevice, kWriteChannel, deviceType_), page));
    // The capability answer is delivered by hand and carries the dialog's current request, so that
    // it belongs to the page just opened.
    ASSERT_TRUE(dlg_->OnCapabilityRsp(true, dlg_->currentRequest()));
    // Pending messages are worked off before the layout is computed; the clicks that follow go by
    // control positions, which must be final by then.
    vexwin32::headless::PumpUntilIdle();
    dlg_->GetPaintManager().UpdateLayout();
  }
  // The name the channel is loaded with (the name page shows it, read-only).
  std::wstring channelName_ = L"Till camera";
  int32_t deviceType_ = kSdCardDeviceType;
  // Hands out a reference, so a test can fill in the answer field by field. Values set after
  // LoadPage reach the page at its next load.
  SdkDeviceSettingParam& Answer(int type) { return hub().device().settingAnswers[type]; }
  std::vector<SdkDeviceSettingParam>& Writes() { return hub().device().settingWrites; }
  void PickItem(const wchar_t* combo, int index) {
    ASSERT_TRUE(PickComboItem(Control(combo), index)) << vexbase::WideToUtf8(combo) << " " << index;
  }
  // Finds an item by its text for lists whose order comes from the device. Gives -1 when no item
  // matches or the control isn't a combo.
  int ItemOf(const wchar_t* combo, const std::wstring& text) {
    auto* box = dynamic_cast<DirectUICore::CComboUI*>(Control(combo));
    for (int i = 0; box && i < box->GetCount(); ++i) {
      if (box->GetItemAt(i)->GetText() == text) return i;
    }
    return -1;
  }
  // A slider left at a value by the user: the toolkit's end-of-change notice.
  void SlideTo(const wchar_t* name, int value) {
    auto* slider = dynamic_cast<DirectUICore::CSliderUI*>(Control(name));
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(DragSliderTo(slider, value)) << vexbase::WideToUtf8(name) << " " << value;
  }
  bool Selected(const wchar_t* name) {
    auto* option = dynamic_cast<DirectUICore::COptionUI*>(Control(name));
    return option && option->IsSelected();
  }

  // One row: an action and the record it should produce. The expected record is a function, built
  // after the action has run, and an empty function stands for an action that must not write.
  struct WriteCase {
    const char* what;
    std::function<void()> act;
    // Empty: nothing is written.
    std::function<GoldenRecord()> expected;
  };
  // Runs the rows in order on the same open dialog, so each row starts from the state the earlier
  // ones left. Reordering rows can change what a later one should write.
  void RunWrites(const std::vector<WriteCase>& cases) {
    for (const WriteCase& c : cases) {
      SCOPED_TRACE(c.what);
      // Clearing per row ties a write to the action that caused it; without it a late or doubled
      // write would be counted against the wrong row.
      Writes().clear();
      c.act();
      if (!c.expected) {
        EXPECT_TRUE(Writes().empty());
        continue;
      }
      // Exactly one write is required, so an action that sends its setting twice fails as well.
      // The assertion leaves the function, which keeps back() from being called on an empty list
      // but also skips the remaining rows.
      ASSERT_EQ(Writes().size(), 1u);
      EXPECT_EQ(FirstDifference(Writes().back(), c.expected()), -1);
    }
  }
};

// The sub stream's settings have the main stream's numbers plus ten, so one table serves both: the
// frame rate is type 1 or 11, the resolution 9 or 19.
TEST_F(FrontdeskDeviceConfigWritesTest, TheStreamPageWritesEachListAndTheSliderForTheEditedStream) {
  for (const bool sub : {false, true}) {
    SCOPED_TRACE(sub ? "sub stream" : "main stream");
    // The second round must not find the first round's answers, or a page that read the main
    // stream's settings for the sub stream would still show the right values.
    hub().device().settingAnswers.clear();
    Writes().clear();
    const int shift = sub ? 10 : 0;
    std::strcpy(Answer(emSettingBitrate + shift).value.achRateType, "cbr");
    Answer(emSettingBitrate + shift).value.nValue = 512;
    Answer(emSettingFramerate + shift).value.nValue = 20;
    Answer(emSettingIFrameInterval + shift).value.nValue = 50;
    std::strcpy(Answer(emSettingImageQuality + shift).value.achText, "good");
    SdkSettingValueLayout& resolution = Answer(emSettingResolvePower + shift).value;
    resolution.nWidth = 1920;
    resolution.nHeight = 1080;
    // Here nValue is the number of filled entries in the width and height lists, two in this case.
    resolution.nValue = 2;
    resolution.anWidthList[0] = 1920;
    resolution.anHeightList[0] = 1080;
    resolution.anWidthList[1] = 1280;
    resolution.anHeightList[1] = 720;
    // No capability is given, so the kept stream alone decides which one is edited; the request
    // kind on the next line shows the choice, 3 for sub and 1 for main.
    LoadPage(0, true, 0, sub ? 0 : 1);
    ASSERT_EQ(dlg_->currentRequest().nKind, sub ? 3 : 1);
    EXPECT_TRUE(Writes().empty()) << "loading writes nothing";
    EXPECT_EQ(Text(L"CbFrame"), LangFormat("STRING_FRAME_RATE_DGP", 20));
    EXPECT_EQ(Text(L"CbStream"), L"512Kbps");
    EXPECT_EQ(Text(L"CbResolvPower"), L"1920*1080");
    EXPECT_EQ(Text(L"CbImageQuality"), LangText("STRING_DEVICEPARAM_IMAGEGENERAL"));

    // The order of the bitrate rows matters. 512Kbps is picked again after 2Mbps so that it is the
    // shown bitrate when the rate type changes, and the variable-rate row then expects 512. That
    // row comes after them because a variable rate turns the bitrate list off.
    RunWrites({
        {"25 frames", [&] { PickItem(L"CbFrame", 0); },
         [&] { return GoldenRecord(1 + shift).Int(kAtValue, 25); }},
        {"1Mbps is 1024", [&] { PickItem(L"CbStream", 6); },
         [&] { return GoldenRecord(0 + shift).Text(kAtValues, "cbr").Int(kAtValue, 1024); }},
        {"2Mbps is 2048", [&] { PickItem(L"CbStream", 7); },
         [&] { return GoldenRecord(0 + shift).Text(kAtValues, "cbr").Int(kAtValue, 2048); }},
        {"512Kbps", [&] { PickItem(L"CbStream", 4); },
         [&] { return GoldenRecord(0 + shift).Text(kAtValues, "cbr").Int(kAtValue, 512); }},
        {"variable rate with the shown bitrate", [&] { PickItem(L"CbRateType", 1); },
         [&] { return GoldenRecord(0 + shift).Text(kAtValues, "vbr").Int(kAtValue, 512); }},
        {"the highest quality", [&] { PickItem(L"CbImageQuality", 4); },
         [&] { return GoldenRecord(7 + shift).Text(kAtText, "best"); }},
        {"a resolution", [&] { PickItem(L"CbResolvPower", ItemOf(L"CbResolvPower", L"1280*720")); },
         [&] { return GoldenRecord(9 + shift).Int(kAtX, 1280).Int(kAtY, 720); }},
        {"the prompt item", [&] { PickItem(L"CbResolvPower", 0); }, nullptr},
        {"key-frame interval", [&] { SlideTo(L"FrameSlider", 30); },
         [&] { return GoldenRecord(2 + shift).Int(kAtValue, 30); }},
    });
    // No row answers a write here, so the controls are still in the state the last writes left
    // them in.
    EXPECT_FALSE(Enabled(L"CbRateType")) << "the rate type waits for its answer";
    EXPECT_FALSE(Enabled(L"CbStream")) << "a variable rate has no bitrate choice";
    EXPECT_TRUE(Enabled(L"CbImageQuality"));
  }
}

TEST_F(FrontdeskDeviceConfigWritesTest, LoadedStreamValuesSelectTheirItemsByWholeMegabitsOrKbps) {
  struct BitrateCase {
    int32_t kbps;
    const wchar_t* shown;
    int item;
  };
  // 2048 and 1024 are whole megabits with an item of their own. 1536 divided by 1024 gives 1
  // without its remainder, so it also lands on 1Mbps. 3072 would be 3Mbps, for which the list has
  // no item, so it is shown in Kbps by the extra item 8.
  const BitrateCase cases[] = {{2048, L"2Mbps", 7}, {1024, L"1Mbps", 6}, {1536, L"1Mbps", 6},
                               {3072, L"3072Kbps", 8}, {64, L"64Kbps", 0}};
  for (const BitrateCase& c : cases) {
    SCOPED_TRACE(c.kbps);
    // The rate type is loaded as variable, yet the bitrate must still show its item: only the
    // user's choice is turned off, not the display.
    std::strcpy(Answer(emSettingBitrate).value.achRateType, "vbr");
    Answer(emSettingBitrate).value.nValue = c.kbps;
    LoadPage(0, true);
    EXPECT_EQ(Text(L"CbStream"), c.shown);
    EXPECT_EQ(dynamic_cast<DirectUICore::CComboUI*>(Control(L"CbStream"))->GetCurSel(), c.item);
    EXPECT_EQ(Text(L"CbRateType"), LangText("STRING_DEVICEPARAM_VARIABLERATE"));
  }
  EXPECT_FALSE(Control(L"CbStream") && dynamic_cast<DirectUICore::CComboUI*>(Control(L"CbStream"))->GetItemAt(8)->IsVisible())
      << "the item of other rates stays out of the list";
  EXPECT_TRUE(Writes().empty());

  // The device's resolution selects its item of the device's list, else of
  // the fixed list when the device lists none; one neither list holds
  // selects the prompt.
  struct ResolutionCase {
    const char* what;
    int32_t width;
    int32_t height;
    bool deviceList;
    const wchar_t* shown;
  };
  const ResolutionCase resolutions[] = {{"in the device's list", 1280, 720, true, L"1280*720"},
                                        {"missing from the device's list", 1920, 1080, true, nullptr},
                                        {"in the fixed list", 1280, 960, false, L"1280*960"},
                                        {"missing from the fixed list", 800, 600, false, nullptr}};
  for (const ResolutionCase& c : resolutions) {
    SCOPED_TRACE(c.what);
    SdkSettingValueLayout& resolution = Answer(emSettingResolvePower).value;
    // Starts each case from an empty answer. Otherwise the second case's list of two entries would
    // still be there in the third, which needs a device that lists none.
    resolution = SdkSettingValueLayout{};
    resolution.nWidth = c.width;
    resolution.nHeight = c.height;
    if (c.deviceList) {
      resolution.nValue = 2;
      resolution.anWidthList[0] = 2560;
      resolution.anHeightList[0] = 1440;
      resolution.anWidthList[1] = 1280;
      resolution.anHeightList[1] = 720;
    }
    LoadPage(0, true);
    EXPECT_EQ(Text(L"CbResolvPower"), c.shown ? std::wstring(c.shown) : LangText("STRING_SEL_PL_DGP"));
    // The prompt is item 0 and counts too: three items are the prompt and the device's two
    // resolutions, six are the prompt and the five of the fixed list.
    EXPECT_EQ(dynamic_cast<DirectUICore::CComboUI*>(Control(L"CbResolvPower"))->GetCount(), c.deviceList ? 3 : 6);
  }
  EXPECT_TRUE(Writes().empty()) << "selection by value never writes";
}

TEST_F(FrontdeskDeviceConfigWritesTest, SwitchingTheStreamKeepsTheChoiceReloadsAndRestartsTheLiveWindow) {
  LoadPage(0, true);
  // Describes a window that plays the edited channel live. Store, device and channel equal those
  // of the opened page, which is how the restart can find it.
  PlayWndInfo live{};
  live.hWnd = 77;
  live.nStoreId = kWriteStore;
  live.nDeviceAutoId = kWriteDevice;
  live.nChannelIndex = kWriteChannel;
  live.emState = 1;
  hub().qzsdk().playStates[VexHandleFromValue(99)] = live;
  // Loading the page has already read the settings, so the checks below compare against this count
  // instead of zero.
  const int reads = hub().CallCount("HubletDevice.GetDeviceSetting");
  ASSERT_TRUE(ui().Click(L"BtnMainStream"));
  EXPECT_EQ(hub().CallCount("HubletDevice.GetDeviceSetting"), reads) << "the current stream: nothing happens";
  EXPECT_FALSE(hub().Called("HubletQzSdk.ReStartPlay"));

  hub().Script("HubletDevice.GetDeviceRateType", 0);  // as the device module now keeps it
  ASSERT_TRUE(ui().Click(L"BtnSubStream"));
  EXPECT_TRUE(hub().Called("HubletDevice.SetDeviceRateType SNWRITES 0"));
  // One read more than before: the switch reloads the settings once, and the request kind turns to
  // the sub stream's 3.
  EXPECT_EQ(hub().CallCount("HubletDevice.GetDeviceSetting"), reads + 1);
  EXPECT_EQ(dlg_->currentRequest().nKind, 3);
  EXPECT_TRUE(hub().Called("HubletQzSdk.ReStartPlay"));
  EXPECT_TRUE(Writes().empty());
}

TEST_F(FrontdeskDeviceConfigWritesTest, ThePicturePageWritesItsSlidersAndLightSettings) {
  for (const bool sub : {false, true}) {
    SCOPED_TRACE(sub ? "sub stream" : "main stream");
    hub().device().settingAnswers.clear();
    Writes().clear();
    // Unlike the sliders, these two settings don't follow the plus-ten rule. The sub stream uses
    // types 21 and 22, the main stream 24 and 25, so they are chosen by name.
    const int backlight = sub ? emSettingBacklightComp : emSettingBacklightComp2;
    const int inhibition = sub ? emSettingLightInhibition : emSettingLightInhibition2;
    // These four do follow the rule: brightness is type 3 for the main stream and 13 for the sub
    // stream, and the others follow up to 6 and 16.
    for (int shown : {emSettingBrightness, emSettingContrast, emSettingSaturation, emSettingSharpening}) {
      Answer(shown + (sub ? 10 : 0)).value.nValue = 40;
    }
    Answer(backlight).value = {};
    Answer(backlight).value.nValue = 1;
    Answer(backlight).value.nLevel = 33;
    Answer(backlight).value.nWidth = 100;
    Answer(inhibition).value.nValue = 1;
    Answer(inhibition).value.nLevel = 21;
    Answer(inhibition).value.nStrength = 42;
    Answer(inhibition).value.nWidth = 100;
    Answer(inhibition).value.anWidthList[0] = 100;
    LoadPage(1, true, 0, sub ? 0 : 1);
    EXPECT_TRUE(Writes().empty()) << "loading writes nothing";
    EXPECT_FALSE(Shown(L"VtPic_Face")) << "wide dynamic is a face camera's";
    for (const wchar_t* row : {L"HtBackLight", L"HLImageMode", L"HLFaceSence"}) {
      EXPECT_FALSE(Shown(row)) << "the feature rows are never laid out";
    }
    // No row answers its write, and the light-inhibition rows show what follows: after the boost
    // was moved to 12, the strength row still sends the loaded 21 beside its own 13. A record
    // combines the device's last reported values with the one control that changed. Moving a
    // strength slider also sends the switch as on, even right after a row that switched it off.
    RunWrites({
        {"brightness", [&] { SlideTo(L"LightSlider", 55); },
         [&] { return GoldenRecord(sub ? 13 : 3).Int(kAtValue, 55); }},
        {"contrast", [&] { SlideTo(L"ContrastSlider", 56); },
         [&] { return GoldenRecord(sub ? 14 : 4).Int(kAtValue, 56); }},
        {"saturation", [&] { SlideTo(L"SaturationSlider", 57); },
         [&] { return GoldenRecord(sub ? 15 : 5).Int(kAtValue, 57); }},
        {"sharpness", [&] { SlideTo(L"SharpeningSlider", 58); },
         [&] { return GoldenRecord(sub ? 16 : 6).Int(kAtValue, 58); }},
        {"backlight off keeps its strength", [&] { ASSERT_TRUE(ui().Click(L"BtnDevBackLigthState")); },
         [&] { return GoldenRecord(sub ? 21 : 24).Int(kAtValue, 0).Int(kAtValue2, 33); }},
        {"backlight strength means on", [&] { SlideTo(L"EditDevBackLight", 60); },
         [&] { return GoldenRecord(sub ? 21 : 24).Int(kAtValue, 1).Int(kAtValue2, 60); }},
        {"light inhibition off", [&] { ASSERT_TRUE(ui().Click(L"BtnDevLightinhibState")); },
         [&] { return GoldenRecord(sub ? 22 : 25).Int(kAtValue, 0).Int(kAtValue2, 21).Int(kAtValue3, 42); }},
        {"dark-area boost", [&] { SlideTo(L"EditDevDarkAreaBoost", 12); },
         [&] { return GoldenRecord(sub ? 22 : 25).Int(kAtValue, 1).Int(kAtValue2, 12).Int(kAtValue3, 42); }},
        {"light-inhibition strength", [&] { SlideTo(L"EditDevLightinhib", 13); },
         [&] { return GoldenRecord(sub ? 22 : 25).Int(kAtValue, 1).Int(kAtValue2, 21).Int(kAtValue3, 13); }},
    });
  }
}

// A face camera is set on its sub stream; its wide dynamic pair waits for
// each write's answer before it takes the next change.
TEST_F(FrontdeskDeviceConfigWritesTest, AFaceCamerasWideDynamicWritesItsLevelAndItsSwitch) {
  constexpr int kFaceCapable = 2;
  // The brightness is scripted under the sub stream's number, since the request kind checked below
  // is the face camera's own, 4, although LoadPage keeps the main stream by default.
  Answer(emSettingBrightness + 10).value.nValue = 40;
  Answer(emSettingWideDynamic).value.nValue = 30;
  LoadPage(1, true, kFaceCapable);
  ASSERT_EQ(dlg_->currentRequest().nKind, 4);
  EXPECT_TRUE(Writes().empty()) << "loading writes nothing";
  EXPECT_TRUE(Shown(L"HLWideDynamic"));
  EXPECT_TRUE(Shown(L"HtWideLevel")) << "opened at 30";
  // Plays the device's part: it returns the record just written with result 0, which enables the
  // pair again. It has to run inside a row's action, after the write, because it reads the last
  // entry of Writes and the next row needs the controls enabled.
  const auto answerAndWait = [&] {
    EXPECT_FALSE(Enabled(L"CbWideDynamic")) << "the pair waits for the answer";
    EXPECT_FALSE(Enabled(L"WideLevelSlider"));
    ASSERT_TRUE(dlg_->OnParamRsp(&Writes().back(), 0));
    EXPECT_TRUE(Enabled(L"CbWideDynamic"));
  };
  RunWrites({
      {"the level", [&] {
         SlideTo(L"WideLevelSlider", 45);
         answerAndWait();
       },
       [&] { return GoldenRecord(20).Int(kAtValue, 45); }},
      {"closed keeps the level as its complement", [&] {
         // Closing sends the bitwise complement of the level: for 45 that is -45 - 1 = -46. The
         // sign says closed, and the level can be recovered by complementing again. Plain negation
         // couldn't tell a closed level 0 from an open one, while the complement gives -1.
         PickItem(L"CbWideDynamic", 0);
         EXPECT_FALSE(Shown(L"HtWideLevel"));
         answerAndWait();
       },
       [&] { return GoldenRecord(20).Int(kAtValue, -46); }},
      {"opened again with its level", [&] {
         // No level is entered here; the 45 of the first row comes back from the closed value -46.
         PickItem(L"CbWideDynamic", 1);
         EXPECT_TRUE(Shown(L"HtWideLevel"));
         answerAndWait();
       },
       [&] { return GoldenRecord(20).Int(kAtValue, 45); }},
  });
}

TEST_F(FrontdeskDeviceConfigWritesTest, TheFlipSwitchesShowAndSetThePlayersFlip) {
  // The key is the serial number and the channel, the same pair that the expected
  // SetVideoImageFlip calls begin with.
  hub().qzsdk().imageFlips["SNWRITES 1"] = 1;
  LoadPage(0, true);
  ASSERT_TRUE(ClickPageTab(5));
  dlg_->GetPaintManager().UpdateLayout();
  EXPECT_FALSE(Selected(L"BtnImageFlipV")) << "flipped: the switch is not selected";
  EXPECT_TRUE(Selected(L"BtnImageFlipH"));
  EXPECT_FALSE(Control(L"BtnImageFlipH")->GetParent()->IsVisible()) << "the horizontal row is hidden";
  // The switch is selected when the picture is not flipped. It starts unselected at flip 1, so the
  // first click sends 0 and the second sends 1 again.
  ASSERT_TRUE(ui().Click(L"BtnImageFlipV"));
  EXPECT_TRUE(hub().Called("HubletQzSdk.SetVideoImageFlip SNWRITES 1 0"));
  ASSERT_TRUE(ui().Click(L"BtnImageFlipV"));
  EXPECT_TRUE(hub().Called("HubletQzSdk.SetVideoImageFlip SNWRITES 1 1"));
  EXPECT_TRUE(Writes().empty()) << "the flip is the player's, not the camera's";
}

TEST_F(FrontdeskDeviceConfigWritesTest, TheNamePositionSavesXThreeAndYTwoWithTheNameCutOnACharacter) {
  struct PositionCase {
    int32_t x, y;
    int selected;
  };
  // The two saved places are (0, 95) and (60, 95), and a reported place matches when it is close.
  // An x that is 2 or 5 away still selects the item, an x of 66 is 6 away and doesn't, and a y of
  // 80 is too far from 95. Anything else selects item 0, the prompt.
  const PositionCase shown[] = {{2, 95, 1}, {60, 95, 2}, {30, 95, 0}, {2, 80, 0}, {-5, 100, 1}, {66, 95, 0}};
  for (const PositionCase& c : shown) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // For the name's position x travels in nStrength and y in nLevel, so in the written record x
    // is the third value and y the second.
    Answer(emSettingOSDChannelName).value.nStrength = c.x;
    Answer(emSettingOSDChannelName).value.nLevel = c.y;
    LoadPage(3, true);
    EXPECT_EQ(dynamic_cast<DirectUICore::CComboUI*>(Control(L"CbOsdNamePosition"))->GetCurSel(), c.selected);
  }
  EXPECT_TRUE(Writes().empty());

  // A place that matches neither corner, so the list shows the prompt and the first row can check
  // that 30 and 80 go back unchanged instead of being replaced by a corner.
  Answer(emSettingOSDChannelName).value.nStrength = 30;
  Answer(emSettingOSDChannelName).value.nLevel = 80;
  LoadPage(3, true);
  // 32 two-byte letters: the 63-byte limit falls inside the last one.
  const std::wstring longName(32, L'\u00e9');
  // 31 letters of two bytes make 62 bytes. A 63rd byte would be the first half of the next letter,
  // which is not valid UTF-8, so the cut falls back to the whole letter before it.
  const std::string cut = [] {
    std::string utf8;
    for (int i = 0; i < 31; ++i) utf8 += "\xc3\xa9";
    return utf8;
  }();
  RunWrites({
      {"please select keeps the reported place", [&] { ASSERT_TRUE(ui().Click(L"BtnOk")); },
       [&] { return GoldenRecord(34).Text(kAtText, "Till camera").Int(kAtValue2, 80).Int(kAtValue3, 30); }},
      {"lower left", [&] {
         PickItem(L"CbOsdNamePosition", 1);
         ASSERT_TRUE(ui().Click(L"BtnOk"));
       },
       [&] { return GoldenRecord(34).Text(kAtText, "Till camera").Int(kAtValue2, 95).Int(kAtValue3, 0); }},
      {"lower right with a long name", [&] {
         // The name is taken over when the channel is opened, so changing it takes another load of
         // the page inside the action.
         channelName_ = longName;
         LoadPage(3, true);
         // The reload happened after RunWrites had cleared the list; clearing again leaves just
         // the write of the click below to be counted.
         Writes().clear();
         PickItem(L"CbOsdNamePosition", 2);
         ASSERT_TRUE(ui().Click(L"BtnOk"));
       },
       [&] { return GoldenRecord(34).Text(kAtText, cut).Int(kAtValue2, 95).Int(kAtValue3, 60); }},
  });
}

TEST_F(FrontdeskDeviceConfigWritesTest, TransportWritesStopTheWindow) {
  Answer(emSettingGBLiveProtocol).value.nValue = 1;
  Answer(emSettingGBPlaybackProtocol).value.nValue = 0;
  // The device type goes into the channel that LoadPage opens, so it is set first.
  deviceType_ = kGb28181DeviceType;
  ASSERT_NO_FATAL_FAILURE(LoadPage(kGb28181Page, true));
  ASSERT_EQ(dlg_->currentRequest().nKind, 11);
  EXPECT_TRUE(Writes().empty()) << "loading writes nothing";
  // Both records hold a pair: which transport is meant, 1 for live and 2 for playback, and the
  // choice, 0 for UDP and 1 for TCP.
  RunWrites({
      {"live over UDP", [&] { ASSERT_TRUE(ui().Click(L"BtnLiveUdp")); },
       [&] { return GoldenRecord(40).Int(kAtValues, 1).Int(kAtValues + 4, 0); }},
      {"playback over TCP, once the answer enabled the page", [&] {
         // The first row's write has disabled the buttons, so the answer must come before playback
         // can be clicked. It repeats the ids, the type and the pair {1, 0} that were written.
         SdkDeviceSettingParam answer{};
         answer.dwStoreId = kWriteStore;
         answer.dwDeviceAutoId = kWriteDevice;
         answer.dwChannelId = kWriteChannel;
         answer.emType = emSettingGBLiveProtocol;
         answer.gbProtocol = {1, 0};
         ASSERT_TRUE(dlg_->OnParamRsp(&answer, 0));
         EXPECT_TRUE(Enabled(L"BtnPlaybackTcp"));
         ASSERT_TRUE(ui().Click(L"BtnPlaybackTcp"));
       },
       [&] { return GoldenRecord(41).Int(kAtValues, 2).Int(kAtValues + 4, 1); }},
  });
  // One stop for each of the two writes; loading the page and receiving the answer stop nothing.
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopPlayerWindowById"), 2) << "the next play uses the new transport";
  for (const wchar_t* name : {L"BtnLiveTcp", L"BtnLiveUdp", L"BtnPlaybackTcp", L"BtnPlaybackUdp"}) {
    EXPECT_FALSE(Enabled(name)) << "until the answer";
  }
}

// AI: selected means off; the loaded echo goes back with the switches.
TEST_F(FrontdeskDeviceConfigWritesTest, AiWritesNegateTheSwitches) {
  // The four switches are loaded with alternating values, so a switch that is swapped with its
  // neighbour or negated once too often changes the record.
  Answer(emSettingAIParam).value.anWidthList[0] = 1;
  Answer(emSettingAIParam).value.anWidthList[1] = 0;
  Answer(emSettingAIParam).value.anWidthList[2] = 1;
  Answer(emSettingAIParam).value.anWidthList[3] = 0;
  Answer(emSettingAIParam).wAlgType = 8;
  ASSERT_NO_FATAL_FAILURE(LoadPage(kAiParamPage, true, kFlowCapability));
  ASSERT_EQ(dlg_->currentRequest().nKind, 13);
  EXPECT_TRUE(Writes().empty()) << "loading writes nothing";
  RunWrites({
      {"as loaded", [&] { ASSERT_TRUE(ui().Click(L"BtnAiParamSave")); },
       [&] {
         // The page negates on loading and again on saving, so an untouched page must send 1, 0,
         // 1, 0 just as it was loaded. The 8 at byte 150 is wAlgType, which lies between the type
         // at 144 and the value area at 152.
         return GoldenRecord(45).Byte(150, 8).Int(kAtWidthList, 1).Int(kAtWidthList + 4, 0)
             .Int(kAtWidthList + 8, 1).Int(kAtWidthList + 12, 0);
       }},
  });
  EXPECT_FALSE(Enabled(L"BtnAiParamSave")) << "until the answer";
}

TEST_F(FrontdeskDeviceConfigWritesTest, TheOverlaySwitchesAndPosMachinesWriteOnlyChangedBindings) {
  // An existing binding of machine 9001 to the edited channel. Its own id, 501, differs from the
  // machine's key because unbinding has to send both, while binding sends the machine alone.
  PosBindInfo bound{};
  bound.nId = 501;
  bound.nCameraDeviceId = kWriteDevice;
  bound.nChannelId = kWriteChannel;
  bound.nPosDeviceId = 9001;
  hub().device().posMachines[kWriteStore] = {bound};
  LoadPage(2, true);
  dlg_->GetPaintManager().UpdateLayout();
  ASSERT_TRUE(ui().Click(L"BtnScanInfoSet"));
  EXPECT_TRUE(hub().Called("HubletMain.ScanCodeDeviceSet 4711 1 1"));
  ASSERT_TRUE(ui().Click(L"BtnScanInfoSet"));
  EXPECT_TRUE(hub().Called("HubletMain.ScanCodeDeviceSet 4711 1 0"));

  // The result of each call agrees with the write: true where a record goes out, false where the
  // request would change nothing, be it a machine already bound or one that isn't bound here.
  RunWrites({
      {"a bound machine bound again", [&] { EXPECT_FALSE(dlg_->BindPosMachine(9001)); }, nullptr},
      {"another machine bound", [&] { EXPECT_TRUE(dlg_->BindPosMachine(9002)); },
       [&] { return GoldenRecord(32).Int(kAtValues, 9002); }},
      {"the bound machine unbound", [&] { EXPECT_TRUE(dlg_->UnbindPosMachine(9001)); },
       [&] { return GoldenRecord(33).Int(kAtValues, 9001).Int(kAtValues + 4, 501); }},
      {"an unknown machine unbound", [&] { EXPECT_FALSE(dlg_->UnbindPosMachine(9003)); }, nullptr},
  });
}

// The statistics and receipt switches keep the channel in the client's own
// lists; one machine box click writes only for the machine that changed
// and freezes the list until the bindings come back.
TEST_F(FrontdeskDeviceConfigWritesTest, OverlaySwitchesKeepTheChannelAndAMachineClickWritesOnlyTheChange) {
  auto machineOf = [](int key, const char* alias) {
    PosMachineInfo machine{};
    machine.nStoreId = kWriteStore;
    machine.nDeviceAutoId = key;
    std::strcpy(machine.achAlias, alias);
    return machine;
  };
  hub().device().posDevices[kWriteStore] = {machineOf(9001, "Till 1"), machineOf(9002, "Till 2"),
                                            machineOf(9003, "Till 3")};
  PosBindInfo bound{};
  bound.nId = 501;
  bound.nCameraDeviceId = kWriteDevice;
  bound.nChannelId = kWriteChannel;
  bound.nPosDeviceId = 9001;
  hub().device().posMachines[kWriteStore] = {bound};
  // The right is scripted before the dialog is rebuilt, so that the new dialog is the one built
  // with it; the page is loaded into it afterwards.
  hub().Script("HubletLogin.HasRight", 1);
  ASSERT_NO_FATAL_FAILURE(RebuildDialog());
  LoadPage(2, true);
  dlg_->InitDeviceCheckList();
  dlg_->GetPaintManager().UpdateLayout();

  // Both lookups read process-wide lists that outlive the dialog. The test therefore asserts that
  // the channel is absent before it switches anything on, and it ends with both switches off so
  // that later tests find the lists as they were.
  const auto inKeliu = [] { return CKeliuLogic::GetInstance()->HasAreas(kWriteStore, kWriteDevice, kWriteChannel) != 0; };
  const auto inCash = [] {
    const auto& stores = CashInfoCache::GetInstance()->Channels();
    const auto found = stores.find(kWriteStore);
    // A store without any channel has no entry in the map, which counts as not listed.
    if (found == stores.end()) return false;
    for (const DeviceAreaInfo& area : found->second) {
      if (area.dwDeviceAutoId == kWriteDevice && area.dwChannelId == kWriteChannel) return true;
    }
    return false;
  };
  // Not playing: switching off tells no window.
  CellMessageCatcher cell;
  ASSERT_FALSE(inKeliu());
  ASSERT_TRUE(ui().Click(L"BtnStatisticSet"));
  EXPECT_TRUE(inKeliu());
  ASSERT_TRUE(ui().Click(L"BtnStatisticSet"));
  EXPECT_FALSE(inKeliu());
  EXPECT_EQ(cell.Count(WM_UI_CELL_CLEAR_AREA), 0);
  // Playing live in the cell: switching off clears the figures it draws.
  PlayWndInfo live{};
  // The record carries the handle of a real window, so a message meant for the live cell arrives
  // at the catcher and can be counted.
  live.hWnd = VexHandleValue(cell.hwnd());
  live.nStoreId = kWriteStore;
  live.nDeviceAutoId = kWriteDevice;
  live.nChannelIndex = kWriteChannel;
  live.emState = 1;
  hub().qzsdk().playStates[cell.hwnd()] = live;
  ASSERT_TRUE(ui().Click(L"BtnStatisticSet"));
  ASSERT_TRUE(ui().Click(L"BtnStatisticSet"));
  // The statistics have been switched off twice by now, but the first time no play state named the
  // cell, so the total is one.
  EXPECT_EQ(cell.Count(WM_UI_CELL_CLEAR_AREA), 1);
  ASSERT_FALSE(inCash());
  ASSERT_TRUE(ui().Click(L"BtnCashInfoSet"));
  EXPECT_TRUE(inCash());
  EXPECT_TRUE(Shown(L"layoutPosMachine"));
  dlg_->GetPaintManager().UpdateLayout();

  // Till 1 is bound (ticked); ticking Till 3 binds it alone.
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(Control(L"ContainerPosMachine"));
  ASSERT_NE(container, nullptr);
  auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(container->GetItemAt(0));
  ASSERT_NE(tiles, nullptr);
  // One tile for each of the three scripted machines, in the order they were listed, so index 0 is
  // Till 1 and index 2 is Till 3.
  ASSERT_EQ(tiles->GetCount(), 3);
  auto* third = dynamic_cast<DirectUICore::COptionUI*>(tiles->GetItemAt(2));
  ASSERT_NE(third, nullptr);
  EXPECT_TRUE(dynamic_cast<DirectUICore::COptionUI*>(tiles->GetItemAt(0))->IsSelected());
  Writes().clear();
  ASSERT_TRUE(ClickControl(third));
  // One record, although Till 1 is ticked as well: a machine whose binding hasn't changed is not
  // sent again.
  ASSERT_EQ(Writes().size(), 1u);
  EXPECT_EQ(FirstDifference(Writes().back(), GoldenRecord(32).Int(kAtValues, 9003)), -1);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(tiles->GetItemAt(i)->IsEnabled()) << i;

  ASSERT_TRUE(ui().Click(L"BtnCashInfoSet"));
  EXPECT_FALSE(inCash());
  EXPECT_FALSE(Shown(L"layoutPosMachine"));
  EXPECT_EQ(cell.Count(WM_UI_CELL_OVERLAY_MODE), 1) << "the live cell leaves its receipt overlay";
}

// The card's own values go back at their places; what the page changes is
// the record status (third value), the mode (seventh) and the plan (from
// the twelfth).
TEST_F(FrontdeskDeviceConfigWritesTest, TheSdCardSaveSendsTheEchoedCardWithSwitchModeAndPlan) {
  // The page is filled from three answers: card information, record mode and storage plan. A save
  // puts them together into one record of type 42, which is why the values of each answer are
  // different enough to be told apart.
  SdkSettingStorageLayout& card = Answer(emSettingSDCardInfo).storage;
  card.card_status = 3;
  card.used_vol = 1536;
  card.record_status = kRecordStatusRecording;
  card.total_vol = 30720;
  std::strcpy(card.vol_unit, "M");
  Answer(emSettingSDCardInfo).wAlgType = 2;
  SdkSettingStorageLayout& mode = Answer(emSettingRecordMode).storage;
  mode.sub_channel = 1;
  mode.mode = kRecordModeNormal;
  mode.support[0] = 1;
  mode.support[1] = 2;
  mode.support[2] = 3;
  Answer(emSettingStoragePlan).storage.bAllDayMode = 0;
  // The period is put on the second day, not the first, so that a wrong day offset shows up in the
  // written plan.
  Answer(emSettingStoragePlan).storage.week[1][0] = SdkPlanPeriod{{8, 0, 0}, {12, 30, 0}};
  LoadPage(11, true);
  ASSERT_EQ(dlg_->currentRequest().nKind, 12);
  EXPECT_TRUE(Writes().empty());
  EXPECT_FALSE(Shown(L"VtSDCardTime"));
  SdkDeviceSettingParam unchanged{};
  EXPECT_FALSE(dlg_->BuildSdCardRequest(&unchanged)) << "only looked at";

  // The part that is the same in each save. Bytes 0 to 16 of the value area come from the card
  // answer, the 1 at 20 and the 1, 2, 3 from 28 on from the mode answer. Status at 8 and mode at
  // 24 stay zero for the rows to fill in.
  const auto echoedCard = [] {
    GoldenRecord golden(42);
    golden.Byte(150, 2).Int(kAtValues, 3).Int(kAtValues + 4, 1536).Int(kAtValues + 12, 30720);
    golden.Text(kAtValues + 16, "M").Int(kAtValues + 20, 1);
    golden.Int(kAtValues + 28, 1).Int(kAtValues + 32, 2).Int(kAtValues + 36, 3);
    return golden;
  };
  RunWrites({
      {"plan mode with the loaded plan", [&] {
         ASSERT_TRUE(ui().Click(L"BtnSDCardPlan"));
         dlg_->GetPaintManager().UpdateLayout();
         EXPECT_TRUE(Shown(L"VtSDCardTime"));
         ASSERT_TRUE(ui().Click(L"BtnSDCardSave"));
       },
       [&] {
         GoldenRecord golden = echoedCard();
         // The record status is 2 for recording and the mode 3 for the plan; the card was loaded
         // in normal mode, so the click is the change that makes the save write.
         golden.Int(kAtValues + 8, 2).Int(kAtValues + 24, 3);
         const uint8_t period[] = {8, 0, 0, 12, 30, 0};
         // The plan begins at 44. A period takes six bytes, hour, minute and second of its start
         // and end, and a day takes 48 bytes, so the second day's first period starts at 44 + 48 =
         // 92. The bytes read 8:00:00 to 12:30:00.
         for (size_t i = 0; i < sizeof(period); ++i) golden.Byte(kAtValues + 44 + 48 + i, period[i]);
         return golden;
       }},
      {"recording off: no mode, no plan", [&] {
         // With recording off the status is 1, while mode and plan stay zero in the record even
         // though the plan was chosen in the row before.
         ASSERT_TRUE(ui().Click(L"BtnSDCardRecord"));
         dlg_->GetPaintManager().UpdateLayout();
         EXPECT_FALSE(Shown(L"HtSDCardMode"));
         ASSERT_TRUE(ui().Click(L"BtnSDCardSave"));
       },
       [&] { return echoedCard().Int(kAtValues + 8, 1); }},
  });
  EXPECT_FALSE(Enabled(L"BtnSDCardPlan")) << "the modes wait for the answer";
}

TEST_F(FrontdeskDeviceConfigWritesTest, LeavingTheSdCardPageWithChangesAsksToSave) {
  // The card is loaded as recording by plan, so the plan editor is visible from the start and
  // choosing the plan button again is not a change.
  Answer(emSettingSDCardInfo).storage.record_status = kRecordStatusRecording;
  Answer(emSettingRecordMode).storage.mode = kRecordModePlan;
  Answer(emSettingStoragePlan).storage.week[0][0] = SdkPlanPeriod{{1, 0, 0}, {2, 0, 0}};
  struct PromptCase {
    const char* what;
    bool change;
    UINT answer;
    size_t writes;
  };
  // The answers are the button ids of a message box, 1 for OK and 2 for Cancel. The first case has
  // no prompt to answer, so its value goes unused.
  const PromptCase cases[] = {{"looked only", false, 1, 0}, {"changed, OK", true, 1, 1}, {"changed, cancel", true, 2, 0}};
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.what);
    LoadPage(11, true);
    ASSERT_TRUE(Shown(L"VtSDCardTime"));
    // Choosing the plan again refills the editor from the loaded plan.
    ASSERT_TRUE(ClickControl(dlg_->FindControl(L"BtnSdTimeClear")));
    ASSERT_TRUE(ui().Click(L"BtnSDCardPlan"));
    EXPECT_EQ(dlg_->weekPeriod()->PeriodCount(0), 1);
    Writes().clear();
    if (c.change) {
      // Choosing motion recording in place of the plan is the change; the saved record is checked
      // for that mode at the end.
      ASSERT_TRUE(ui().Click(L"BtnSDCardDetect"));
    }
    const int modals = ui().ModalCount();
    // The answer is queued before the click because the prompt opens and closes while the click is
    // being handled.
    if (c.change) ui().AnswerModal(c.answer);
    ASSERT_TRUE(ui().Click(L"BtnStreamSet"));
    EXPECT_EQ(ui().ModalCount(), modals + (c.change ? 1 : 0));
    EXPECT_EQ(dlg_->currentPage(), 0) << "the prompt never stops the switch";
    ASSERT_EQ(Writes().size(), c.writes);
    if (c.writes) {
      EXPECT_EQ(Writes().back().storage.mode, kRecordModeMotion);
    }
  }
}

TEST_F(FrontdeskDeviceConfigWritesTest, TheMotionPageWritesTheSwitchRegionAndSensitivity) {
  SdkSettingMotionLayout& motion = Answer(emSettingMoveSensitivity).motion;
  motion.nPeriodCount = 1;
  std::strcpy(motion.stPeriod[0].achStart, "08:00:00");
  std::strcpy(motion.stPeriod[0].achEnd, "20:00:00");
  motion.stPeriod[0].nWeek = 127;
  motion.nSensitivity = 4;
  motion.nMotionSwitch = 1;
  motion.nSnapshotSwitch = 1;
  motion.nRegionTop = 5;
  motion.nRegionLeft = 6;
  motion.nRegionBottom = 70;
  motion.nRegionRight = 80;
  // The device's range of 1 to 6 arrives as a setting of its own, apart from the motion values.
  Answer(emSettingMoveSensitivityRange).motion.nSensitivityMin = 1;
  Answer(emSettingMoveSensitivityRange).motion.nSensitivityMax = 6;
  LoadPage(4, true);
  EXPECT_TRUE(Writes().empty());

  // Builds the whole motion record: the period count, then periods of 36 bytes each, with the
  // start at 4, the end at 20 and the week at 36. The sensitivity follows at 292, which leaves
  // room for (292 - 4) / 36 = 8 periods. The snapshot switch stays at its loaded 1 in each row.
  const auto motionRecord = [](int32_t sensitivity, int32_t on, int32_t top, int32_t left, int32_t bottom,
                               int32_t right) {
    GoldenRecord golden(35);
    golden.Int(kAtValues, 1).Text(kAtValues + 4, "08:00:00").Text(kAtValues + 20, "20:00:00").Int(kAtValues + 36, 127);
    golden.Int(kAtValues + 292, sensitivity).Int(kAtValues + 296, on).Int(kAtValues + 300, 1);
    golden.Int(kAtValues + 304, top).Int(kAtValues + 308, left).Int(kAtValues + 312, bottom).Int(kAtValues + 316, right);
    return golden;
  };
  auto typeSensitivity = [&](const std::wstring& text) {
    ASSERT_TRUE(RetypeControl(Control(L"EditMove"), text));
  };
  // Typing alone filters the text; the Return key is what commits the value and may write it.
  auto returnSensitivity = [&](const std::wstring& text) {
    ASSERT_TRUE(RetypeControl(Control(L"EditMove"), text));
    ASSERT_TRUE(PressKeyIn(Control(L"EditMove"), VK_RETURN));
  };
  // None of these writes is answered, so each record starts again from the loaded values. After
  // "switch off" the next write has the switch at 1, and after the drawn region the slider row
  // sends 5, 6, 70, 80 again.
  RunWrites({
      {"switch off", [&] { ASSERT_TRUE(ui().Click(L"ChkMove")); }, [&] { return motionRecord(4, 0, 5, 6, 70, 80); }},
      {"start drawing writes nothing", [&] {
         ASSERT_TRUE(ui().Click(L"BtnMStart"));
         EXPECT_TRUE(Enabled(L"BtnMClear"));
         EXPECT_EQ(Text(L"BtnMStart"), LangText("STRING_STOP_PAINT_DGG"));
       },
       nullptr},
      {"the drawn region, cut to 100", [&] {
         // The overlay's rectangle lists x before y, the record top before left: {10, 20, 130, 90}
         // becomes top 20, left 10, bottom 90 and right 130, which is cut to 100. The second click
         // on the start button ends the drawing and writes it.
         dlg_->overlay()->rect = {10, 20, 130, 90};
         ASSERT_TRUE(ui().Click(L"BtnMStart"));
         EXPECT_FALSE(Enabled(L"BtnMClear"));
       },
       [&] { return motionRecord(4, 1, 20, 10, 90, 100); }},
      {"the slider", [&] { SlideTo(L"SliderMove", 5); }, [&] { return motionRecord(5, 1, 5, 6, 70, 80); }},
      {"typed above the range: the minimum", [&] { returnSensitivity(L"9"); },
       [&] { return motionRecord(1, 1, 5, 6, 70, 80); }},
      {"the slider again", [&] { SlideTo(L"SliderMove", 5); }, [&] { return motionRecord(5, 1, 5, 6, 70, 80); }},
      {"typed below the range: the minimum", [&] { returnSensitivity(L"0"); },
       [&] { return motionRecord(1, 1, 5, 6, 70, 80); }},
      {"the loaded value writes nothing", [&] { returnSensitivity(L"4"); }, nullptr},
  });
  // Four is the value the device reported. The write before it sent 1, so "nothing to write" is
  // judged against the loaded value and not against the last one sent.
  EXPECT_EQ(Text(L"EditMove"), L"4");
  EXPECT_EQ(dynamic_cast<DirectUICore::CSliderUI*>(Control(L"SliderMove"))->GetValue(), 4);

  struct TypedCase {
    const wchar_t* typed;
    const wchar_t* kept;
  };
  // The text is filtered while typing: characters other than digits are dropped, a leading zero
  // goes, and more than 100 becomes 100. That cap holds although the device's range ends at 6,
  // because the range is applied at commit. Text without digits leaves the box empty.
  const TypedCase typed[] = {{L"1a2", L"12"}, {L"999", L"100"}, {L"abc", L""}, {L"050", L"50"}};
  for (const TypedCase& c : typed) {
    typeSensitivity(c.typed);
    EXPECT_EQ(Text(L"EditMove"), c.kept) << vexbase::WideToUtf8(c.typed);
  }

  // Without a range from the device: 10 to 100.
  Answer(emSettingMoveSensitivityRange).motion = {};
  LoadPage(4, true);
  RunWrites({
      {"5 becomes 10", [&] { returnSensitivity(L"5"); }, [&] { return motionRecord(10, 1, 5, 6, 70, 80); }},
      {"100 stays", [&] { returnSensitivity(L"100"); }, [&] { return motionRecord(100, 1, 5, 6, 70, 80); }},
  });

  // Clearing empties the overlay's shape.
  CCellWnd* overlay = dlg_->overlay();
  ASSERT_NE(overlay, nullptr);
  // Sets a mode, a rectangle, a point and a line at once, so that a clear which forgets one of
  // them is noticed.
  overlay->mode = kAreaModeGrid;
  overlay->rect = {1, 2, 3, 4};
  overlay->AppendPoint({5, 6});
  overlay->line1 = {{1, 1}, {9, 9}};
  // The clear button is enabled while a region is being drawn. The test hasn't started a drawing,
  // so it enables the button itself to make the click count.
  Control(L"BtnMClear")->SetEnabled(true);
  ASSERT_TRUE(ui().Click(L"BtnMClear"));
  EXPECT_EQ(overlay->mode, kAreaModeNone);
  EXPECT_EQ(overlay->rect.x2, 0);
  EXPECT_EQ(overlay->pointCount, 0);
  EXPECT_TRUE(overlay->line1.IsEmpty());
}

// Needs no dialog or device: the polygon check is a plain function of a point count and an array.
TEST(FrontdeskSimplePolygonTest, CrossingAndTouchingEdgesFailTheTest) {
  struct PolygonCase {
    const char* what;
    std::vector<SdkSettingPoint> points;
    bool simple;
  };
  // In the bow-tie the edges (100,100)-(500,500) and (500,100)-(100,500) cross at (300,300). In
  // the touching case the third point (300,100) lies on the first edge, so the outline runs back
  // over itself. The arrow's dent at (250,300) is concave but crosses nothing, so it still passes.
  const PolygonCase cases[] = {
      {"no points", {}, true},
      {"a square", {{100, 100}, {500, 100}, {500, 500}, {100, 500}}, true},
      {"a bow-tie", {{100, 100}, {500, 500}, {500, 100}, {100, 500}}, false},
      {"a triangle", {{100, 100}, {500, 100}, {300, 400}}, true},
      {"a point touching an edge", {{100, 100}, {500, 100}, {300, 100}, {300, 400}}, false},
      {"a concave arrow", {{100, 100}, {500, 300}, {100, 500}, {250, 300}}, true},
  };
  for (const PolygonCase& c : cases) {
    // For the case without points the count is 0 and the pointer may be null, so the function has
    // to answer true without reading a point.
    EXPECT_EQ(IsSimplePolygon(static_cast<int>(c.points.size()), c.points.data()), c.simple) << c.what;
  }
}

}  // namespace
