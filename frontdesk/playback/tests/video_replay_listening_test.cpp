// The playback page's listening clips: the clip that follows one that ran
// out, where it starts, the bar's sizes and the sound played with a seek.
#include <apigate/tymbr_api.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/paint_manager.h>

#include <string>
#include <vector>

#include "playback/tymbr_cache.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "playback/tests/video_replay_page_fixture.h"

namespace {

// The moment at which the current clip ends in these tests. The other times are written as
// distances from it, in seconds.
constexpr int32_t kListenEnd = 1'699'950'000;
// The timeline, the clip store and the cell's play state must name the same serial, or the page
// finds no clips for the cell.
const char kListenCamera[] = "sn-cam";

// The camera goes into achQueryKey and the listening device into audio_device_sn, which is what
// the choice of the next clip compares. The file_size stays zero, so an offset seen later was
// added by the page.
SdkTymbrAudioItem ListenClipOf(const char* id, int32_t start, int32_t end, const char* audioDevice) {
  SdkTymbrAudioItem clip{};
  vexbase::CopyToField(id, clip.id, sizeof clip.id);
  vexbase::CopyToField(kListenCamera, clip.achQueryKey, sizeof clip.achQueryKey);
  vexbase::CopyToField(audioDevice, clip.audio_device_sn, sizeof clip.audio_device_sn);
  vexbase::CopyToField(std::string("clip ") + id, clip.alias, sizeof clip.alias);
  clip.start_time = start;
  clip.end_time = end;
  return clip;
}

class FrontdeskReplayListeningTest : public ReplayPageFixture {
 protected:
  // Synchronous playback is switched off, so a test deals with cell 1 alone, and the fake login
  // grants the rights that the page asks for.
  void SetUp() override {
    ReplayPageFixture::SetUp();
    hub().Script("HubletLogin.HasRight", 1);
    GetAppContext()->nSyncPlayback = 0;
  }
  std::vector<FakeQzSdk::ReplayCall> CallsOf(const char* op) { return hub().qzsdk().ReplayCallsOf(op); }
  void TearDown() override {
    // The clip store outlives the page. The empty serial clears the lists of all devices, so no
    // clip reaches the next test.
    GetTymbrCache().ClearAudio("");
    ReplayPageFixture::TearDown();
  }
};

struct NextClipCase {
  const char* name;
  std::vector<SdkTymbrAudioItem> after;
  // The id of the expected clip, or an empty text when nothing follows.
  const char* chosen;
};

TEST_F(FrontdeskReplayListeningTest, TheNextClipPrefersTheSameListeningDeviceWhenItFollowsClosely) {
  const SdkTymbrAudioItem current = ListenClipOf("now", kListenEnd - 600, kListenEnd, "BT-1");
  // The first clip in time is the default. One of the same listening device is taken instead if it
  // starts soon enough: 2 s after the end beats a rival at 1 s, but 60 s loses to a rival at 10 s.
  const NextClipCase cases[] = {
      {"same device 2 s later beats an earlier other device",
       {ListenClipOf("other", kListenEnd + 1, kListenEnd + 90, "BT-2"), ListenClipOf("same", kListenEnd + 2, kListenEnd + 90, "BT-1")},
       "same"},
      {"same device much later loses to the first",
       {ListenClipOf("other", kListenEnd + 10, kListenEnd + 90, "BT-2"), ListenClipOf("same", kListenEnd + 60, kListenEnd + 90, "BT-1")},
       "other"},
      {"same device first in time wins",
       {ListenClipOf("same", kListenEnd + 30, kListenEnd + 90, "BT-1"), ListenClipOf("other", kListenEnd + 40, kListenEnd + 90, "BT-2")},
       "same"},
      {"no clip of that device", {ListenClipOf("other", kListenEnd + 50, kListenEnd + 90, "BT-2")}, "other"},
      {"nothing after", {}, ""},
  };
  for (const NextClipCase& c : cases) {
    // With nothing to follow, the result is a clip with an empty id, so callers can test the id.
    EXPECT_STREQ(CVideoReplayPage::NextTymbrClip(current, c.after).id, c.chosen) << c.name;
  }
  // A clip that began before the current one ended starts where it ended.
  const SdkTymbrAudioItem overlapping = ListenClipOf("o", kListenEnd - 20, kListenEnd + 100, "BT-1");
  const SdkTymbrAudioItem queued = CVideoReplayPage::TymbrClipFrom(overlapping, kListenEnd);
  // The clip starts 20 s before the end. Its start moves up by those 20 s and file_size goes from
  // 0 to 20, so that the sound skips what was already covered.
  EXPECT_EQ(queued.start_time, kListenEnd);
  EXPECT_EQ(queued.file_size, 20) << "the offset grows by the overlap";
  const SdkTymbrAudioItem later = CVideoReplayPage::TymbrClipFrom(ListenClipOf("l", kListenEnd + 5, kListenEnd + 50, ""), kListenEnd);
  // A clip that starts 5 s after the end is not pulled forward: start and offset stay as they
  // were, and the gap remains.
  EXPECT_EQ(later.start_time, kListenEnd + 5);
  EXPECT_EQ(later.file_size, 0);
}

TEST_F(FrontdeskReplayListeningTest, TheBarTakesOneOfFiveSizesByItsClipCount) {
  const struct {
    size_t clips;
    int width;
    int height;
    // From one to four clips the width grows by 112 a clip, from 140 to 476. The look for six is
    // taller as well, and the image name carries the same two numbers.
    const wchar_t* image;
  } looks[] = {{1, 140, 110, L"bk_140_110.png"}, {2, 252, 110, L"bk_252_110.png"}, {3, 364, 110, L"bk_364_110.png"},
               {4, 476, 110, L"bk_476_110.png"}, {6, 496, 128, L"bk_496_128.png"}};
  for (const auto& look : looks) {
    const CVideoReplayPage::TymbrBarLook got = CVideoReplayPage::TymbrBarLookFor(look.clips);
    EXPECT_EQ(got.width, look.width) << look.clips;
    EXPECT_EQ(got.height, look.height) << look.clips;
    EXPECT_STREQ(got.image, look.image) << look.clips;
  }
}

TEST_F(FrontdeskReplayListeningTest, AClipThatRunsOutQueuesTheNextOneAndItBecomesCurrentWhenTheReplayLoads) {
  CVideoReplayPage& page = ShownPage();
  (void)page;
  playback::CReplayScaleUI* scale = Scale(1);
  scale->SetDeviceSn(kListenCamera);
  scale->SetAudioState(0);
  const SdkTymbrAudioItem current = ListenClipOf("c1", kListenEnd - 300, kListenEnd, "BT-1");
  std::vector<SdkTymbrAudioItem> bind;
  GetTymbrCache().GetAudio(kListenCamera, bind);
  // The clip c2 begins 10 s before the current one ends, and d1 one second after it on another
  // device. The different ids keep the store from joining these overlapping clips.
  GetTymbrCache().MergeAudio(kListenCamera, {current, ListenClipOf("c2", kListenEnd - 10, kListenEnd + 200, "BT-1"),
                                             ListenClipOf("d1", kListenEnd + 1, kListenEnd + 200, "BT-2")});
  scale->SetCurrentAudio(current);
  // The window handle in the first parameter tells the page which cell ran out of sound. No second
  // parameter is given, which is the ordinary end of a clip.
  Send(WM_UI_HLS_NO_FRAME, reinterpret_cast<WPARAM>(Cell(1)->GetHWND()));
  // This must stop the test on failure, since the next line takes the first entry of the list.
  ASSERT_EQ(hub().qzsdk().audioPlays.size(), 1u);
  const auto& [window, queued] = hub().qzsdk().audioPlays.front();
  EXPECT_EQ(window, Cell(1)->GetHWND());
  EXPECT_STREQ(queued.id, "c2");
  EXPECT_EQ(queued.start_time, kListenEnd) << "begins where the current one ended";
  EXPECT_EQ(queued.file_size, 10);
  EXPECT_STREQ(scale->GetAudioChoice().id, "c2");
  // Two forms of c2 are in use: the player gets the trimmed copy that starts at the end of c1,
  // while the timeline remembers the stored clip that starts 10 s earlier.
  EXPECT_EQ(scale->GetAudioChoice().start_time, kListenEnd - 10) << "the choice is the clip as the store holds it";
  // Queuing changes the choice alone. The current clip stays c1 until the loading message reports
  // that the replay has moved on, and then the choice takes its place.
  EXPECT_STREQ(scale->GetCurrentAudio().id, "c1");
  Send(WM_UI_REPLAY_LOADING, reinterpret_cast<WPARAM>(Cell(1)->GetHWND()));
  EXPECT_STREQ(scale->GetCurrentAudio().id, "c2");
}

// A clip whose sound could not be had did not run out: the clip after it
// would sound over the picture of the failed one's time.
TEST_F(FrontdeskReplayListeningTest, AClipWhoseSoundCouldNotBeHadQueuesNoOtherClip) {
  CVideoReplayPage& page = ShownPage();
  (void)page;
  playback::CReplayScaleUI* scale = Scale(1);
  scale->SetDeviceSn(kListenCamera);
  scale->SetAudioState(0);
  const SdkTymbrAudioItem current = ListenClipOf("c1", kListenEnd - 300, kListenEnd, "BT-1");
  // Here c2 is on the same device and starts 1 s after the end, so it would be queued had c1
  // simply run out. The message's second parameter makes the difference.
  GetTymbrCache().MergeAudio(kListenCamera, {current, ListenClipOf("c2", kListenEnd + 1, kListenEnd + 200, "BT-1")});
  scale->SetCurrentAudio(current);
  // The choice is set beforehand so that the check below can tell an untouched choice from an
  // empty one.
  scale->SetAudioChoice(current);
  Send(WM_UI_HLS_NO_FRAME, reinterpret_cast<WPARAM>(Cell(1)->GetHWND()), kHlsNoFrameSourceFailed);
  EXPECT_TRUE(hub().qzsdk().audioPlays.empty()) << "no clip queued";
  EXPECT_STREQ(scale->GetAudioChoice().id, "c1");
  EXPECT_STREQ(scale->GetCurrentAudio().id, "c1");
}

TEST_F(FrontdeskReplayListeningTest, ALoadedPlaybackWithClipsShowsTheBarOverItsTimelineWithThePlayingItemMarked) {
  ShownPage();
  playback::CReplayScaleUI* scale = Scale(1);
  scale->SetDeviceSn(kListenCamera);
  scale->SetAudioState(0);
  std::vector<SdkTymbrAudioItem> clips;
  for (int i = 0; i < 6; ++i) {
    // The six clips overlap but have ids of their own, so they are not joined. Starts one second
    // apart fix their order, which puts k2 at index 2 of the bar.
    clips.push_back(ListenClipOf(("k" + std::to_string(i)).c_str(), kListenEnd - 1000 + i, kListenEnd + 1000, "BT-1"));
  }
  std::vector<SdkTymbrAudioItem> bind;
  GetTymbrCache().GetAudio(kListenCamera, bind);
  GetTymbrCache().MergeAudio(kListenCamera, clips);
  scale->SetCurrentAudio(clips[2]);
  Plays(1, em_Playback);
  // The play time lies inside all six clips. It is set before the loaded message, because that
  // message makes the page build the bar from the state it finds.
  hub().qzsdk().playStates[Cell(1)->GetHWND()].llPlayTime = kListenEnd;
  Send(WM_UI_PLAYER_LOADED, reinterpret_cast<WPARAM>(Cell(1)->GetHWND()));
  auto* bar = dynamic_cast<DirectUICore::CContainerUI*>(ui().Find(L"tymbrAudio"));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsVisible());
  // The count has to be right before the items are reached by index below.
  ASSERT_EQ(bar->GetCount(), 6);
  EXPECT_EQ(bar->GetFixedWidth(), 496);
  EXPECT_EQ(bar->GetFixedHeight(), 128);
  int playing = 0;
  // A tag of 1 marks the item that plays. Counting them shows that the mark is on one item only,
  // and the next check shows which.
  for (int i = 0; i < bar->GetCount(); ++i) playing += bar->GetItemAt(i)->GetTag() == 1 ? 1 : 0;
  EXPECT_EQ(playing, 1);
  EXPECT_EQ(bar->GetItemAt(2)->GetTag(), 1u) << "the clip that plays";
  // The manual clock is moved by the page's own constant, so the test does not wait and follows a
  // change of the delay.
  ui().Advance(CVideoReplayPage::kListenBarMs);
  EXPECT_FALSE(bar->IsVisible()) << "hidden 10 s later";
}

// The bar's buttons: the playing item's pauses the cell and resumes it;
// another item's plays that clip from the play time and becomes current.
TEST_F(FrontdeskReplayListeningTest, TheBarsButtonsPauseAndResumeTheSoundAndPlayAnotherClipFromThePlayTime) {
  ShownPage();
  playback::CReplayScaleUI* scale = Scale(1);
  scale->SetDeviceSn(kListenCamera);
  scale->SetAudioState(0);
  const std::vector<SdkTymbrAudioItem> clips = {ListenClipOf("p1", kListenEnd - 100, kListenEnd + 100, "BT-1"),
                                                ListenClipOf("p2", kListenEnd - 50, kListenEnd + 100, "BT-2")};
  std::vector<SdkTymbrAudioItem> bind;
  GetTymbrCache().GetAudio(kListenCamera, bind);
  GetTymbrCache().MergeAudio(kListenCamera, clips);
  scale->SetCurrentAudio(clips[0]);
  Plays(1, em_Playback, 1);
  hub().qzsdk().playStates[Cell(1)->GetHWND()].llPlayTime = kListenEnd;
  // The page is given the camera twice: as the serial in the cell's play state, and below as a
  // channel that the device fake knows under that serial.
  vexbase::CopyToField(kListenCamera, hub().qzsdk().playStates[Cell(1)->GetHWND()].achDeviceSn,
                       sizeof hub().qzsdk().playStates[Cell(1)->GetHWND()].achDeviceSn);
  SdkChannelInfo camera{};
  vexbase::CopyToField(kListenCamera, camera.achSerial, sizeof camera.achSerial);
  hub().device().channels[kListenCamera] = camera;
  Send(WM_UI_PLAYER_LOADED, reinterpret_cast<WPARAM>(Cell(1)->GetHWND()));
  auto* bar = dynamic_cast<DirectUICore::CContainerUI*>(ui().Find(L"tymbrAudio"));
  ASSERT_TRUE(bar && bar->IsVisible() && bar->GetCount() == 2);
  DirectUICore::CPaintManagerUI* manager = ui().ManagerOf(L"tymbrAudio");
  ASSERT_NE(manager, nullptr);
  // The button is the second child of the item's second child. A change to the bar's layout must
  // be followed here, as a failed cast gives a null pointer that is then used.
  auto buttonOf = [&](int item) {
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(
        dynamic_cast<DirectUICore::CContainerUI*>(bar->GetItemAt(item))->GetItemAt(1));
    return dynamic_cast<DirectUICore::CButtonUI*>(row->GetItemAt(1));
  };
  auto click = [&](DirectUICore::CButtonUI* button) {
    // The layout is brought up to date first, because the click goes to the middle of the button's
    // rectangle and a button just made visible may not have its place yet.
    manager->UpdateLayout();
    const RECT place = button->GetPos();
    return ui().ClickAt(*manager, POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2});
  };
  DirectUICore::CButtonUI* playing = buttonOf(0);
  ASSERT_TRUE(playing->IsVisible());
  ASSERT_TRUE(click(playing));
  // The argument 1 pauses and 0 resumes. The tag goes from 1 to 2 and back, and the image shows
  // what the next click will do: start while paused, pause while playing.
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetPausePlay 1"), 1) << "paused";
  EXPECT_EQ(playing->GetTag(), 2u);
  EXPECT_EQ(playing->GetBkImage(), L"file='tymbrAudioStart.png'");
  ASSERT_TRUE(click(playing));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetPausePlay 0"), 1) << "resumed";
  EXPECT_EQ(playing->GetTag(), 1u);
  EXPECT_EQ(playing->GetBkImage(), L"file='tymbrAudioPause.png'");

  // The other item's button, shown as under the mouse.
  DirectUICore::CButtonUI* other = buttonOf(1);
  // The button of an item that does not play is hidden without the mouse over it. The test moves
  // no mouse, so it shows the button by hand to make it clickable.
  other->SetVisible(true);
  ASSERT_TRUE(click(other));
  ASSERT_FALSE(hub().qzsdk().audioPlays.empty());
  EXPECT_STREQ(hub().qzsdk().audioPlays.back().second.id, "p2");
  ASSERT_FALSE(CallsOf("StartAudioWindow").empty());
  // The clip p2 begins 50 s before the play time, so a start at kListenEnd shows that the sound
  // joins the picture instead of going back to the clip's own start.
  EXPECT_EQ(CallsOf("StartAudioWindow").back().first, kListenEnd) << "from the play time";
  EXPECT_STREQ(scale->GetCurrentAudio().id, "p2");
  EXPECT_STREQ(scale->GetAudioChoice().id, "p2");
  EXPECT_FALSE(playing->IsVisible()) << "the item that played no longer shows its button";
  // Changing the sound leaves the timeline at the play time.
  EXPECT_EQ(scale->GetCentreTime(), static_cast<uint32_t>(kListenEnd));
}

}  // namespace
