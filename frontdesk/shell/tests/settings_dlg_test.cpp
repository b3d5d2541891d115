// The settings dialog on the fake business layer: one window, its tabs,
// saving in tab order with the password tab able to stop it, closing
// without saving, the language switch and the rules of the tabs' controls.
#include <stdlib.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/control.h>
#include <vexor/langsel/language_table.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <string>

#include "base/app_context.h"
#include "shell/settings/settings_dlg.h"
#include "shell/settings/settings_models.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"
#include "ui/tip_dialogs.h"

namespace {

// Pairs a tab button with the page it shows. The names cannot be derived from each other:
// "BtnParamSet" shows "StreamSet".
struct SettingsTabCase {
  const wchar_t* button;
  const wchar_t* page;
};
// The login tab stands last because the dialog opens on it. The first click therefore leaves it,
// and the last one comes back to it.
constexpr SettingsTabCase kSettingsTabCases[] = {
    {L"BtnModifyPwd", L"ModifyPwd"}, {L"BtnFileSet", L"FileSet"},       {L"BtnParamSet", L"StreamSet"},
    {L"BtnUpdateSet", L"UpdateSet"}, {L"BtnMsgSetting", L"MsgSetting"}, {L"BtnAlarmSet", L"AlarmSet"},
    {L"BtnLoginSet", L"LoginSet"}};

// Keeps apart what outlives a single dialog: the models and the configuration folder in the
// environment. Its helpers open the dialog, fill it and apply it, and run the queue where the
// result depends on it.
class FrontdeskSettingsDlgTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // Start at login writes its entry under the test's own folder.
    const char* previous = getenv("XDG_CONFIG_HOME");
    // The value is copied before setenv, which may invalidate the pointer that getenv returned.
    previousConfigHome_ = previous ? previous : "";
    // Remembered separately, because a variable set to an empty string is not the same as one that
    // is not set.
    hadConfigHome_ = previous != nullptr;
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    ResetModels();
  }

  void TearDown() override {
    if (hadConfigHome_) {
      setenv("XDG_CONFIG_HOME", previousConfigHome_.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    FrontdeskUiTest::TearDown();
  }

  // The models are process-wide; each test starts from their defaults.
  static void ResetModels() {
    // New objects are assigned into the existing ones, so references held to a model stay valid
    // and see the defaults.
    CCfgLogin::Get() = CCfgLogin();
    CCfgParam::Get() = CCfgParam();
    CMsgRcv::Get() = CMsgRcv();
    CAlarmParam::Get() = CAlarmParam();
    CCfgFile::Get() = CCfgFile();
  }

  // Runs the queue before returning, so the controls can be read straight away. With a dialog
  // already open it gives back that window.
  HWND Open() {
    HWND window = ShowSettingDlg();
    ui().Pump();
    return window;
  }

  // Asks the window system by class name instead of the dialog's own pointer, so it does not
  // depend on the dialog's bookkeeping.
  bool DialogOpen() const { return FindWindowW(L"CCfgContainerDlg", nullptr) != nullptr; }

  // Does not check that the dialog closed, since a refused password keeps it open. A failed
  // assertion here leaves only this helper, not the test that called it.
  void Apply() {
    ASSERT_TRUE(ui().Click(L"BtnApply"));
    ui().Pump();
  }

  // Writes into the fake's last login, from which the dialog takes the old password. The size
  // limit cuts a text that is too long and keeps the ending zero.
  void SetStoredPassword(const char* password) {
    std::snprintf(hub().login().lastLogin.achUser, sizeof hub().login().lastLogin.achUser, "%s", "clerk");
    std::snprintf(hub().login().lastLogin.achPwd, sizeof hub().login().lastLogin.achPwd, "%s", password);
  }

  // Each edit is emptied first, so text left from before does not mix with the new one. The new
  // text is typed rather than set, so it passes through the edit's own input handling; an empty
  // text is left at the clearing.
  void TypePasswords(const std::wstring& oldText, const std::wstring& newText, const std::wstring& confirm) {
    for (const auto& [name, text] : {std::pair{L"EditOldPwd", oldText}, std::pair{L"EditNewPwd", newText},
                                     std::pair{L"EditConfirmPwd", confirm}}) {
      ui().Find(name)->SetText(L"");
      if (!text.empty()) {
        ASSERT_TRUE(ui().Type(name, text)) << vexbase::WideToUtf8(name);
      }
    }
  }

  // Gives the position of the first such call, or -1 if there was none. Check that a call was made
  // before comparing positions, as -1 would count as earlier than everything.
  int CallIndex(const std::string& call) const {
    const auto& calls = FakeHublet::Get().Calls();
    const auto found = std::find(calls.begin(), calls.end(), call);
    return found == calls.end() ? -1 : static_cast<int>(found - calls.begin());
  }

  // A member, so the folder exists before SetUp and is still there while TearDown restores the
  // environment.
  vextest::TempDir config_;
  std::string previousConfigHome_;
  bool hadConfigHome_ = false;
};

TEST_F(FrontdeskSettingsDlgTest, OpeningTwiceShowsOneWindowOnTheLoginTabRegisteredUnderKeyOne) {
  HWND first = Open();
  ASSERT_NE(first, nullptr);
  // The second call must not create another window; the handle is the same.
  EXPECT_EQ(Open(), first);
  EXPECT_EQ(hub().NotifyWindow(1), first);
  EXPECT_TRUE(ui().Visible(L"LoginSet"));
  EXPECT_FALSE(ui().Enabled(L"BtnLoginSet"));
  for (const wchar_t* page : {L"ModifyPwd", L"FileSet", L"StreamSet", L"UpdateSet", L"MsgSetting", L"AlarmSet"})
    EXPECT_FALSE(ui().Visible(page)) << vexbase::WideToUtf8(page);
  EXPECT_FALSE(ui().Visible(L"BtnAlarmSet")) << "no night alarms for this user";

  // Asking for the password page on an open dialog switches the tab in the existing window, while
  // the plain opening further down leaves the tab alone.
  EXPECT_EQ(ShowPasswordSetting(), first) << "the open dialog switches to the password tab";
  EXPECT_TRUE(ui().Visible(L"ModifyPwd"));
  EXPECT_FALSE(ui().Visible(L"LoginSet"));
  EXPECT_TRUE(ui().Enabled(L"BtnLoginSet"));
  EXPECT_EQ(Open(), first);
  EXPECT_TRUE(ui().Visible(L"ModifyPwd")) << "an open dialog keeps its tab";
}

TEST_F(FrontdeskSettingsDlgTest, EachTabButtonShowsItsPageAndIsDisabledWhileShown) {
  // Without night alarms the alarm button stays hidden, and the click on it in the loop would
  // fail. The answer is scripted before the dialog opens and reads it.
  hub().Script("HubletCfg.HasAlarmNight", 1);
  Open();
  // The login tab is the one shown at the start, so its button must become enabled with the first
  // click.
  const wchar_t* previous = L"BtnLoginSet";
  for (const SettingsTabCase& tab : kSettingsTabCases) {
    ASSERT_TRUE(ui().Click(tab.button)) << vexbase::WideToUtf8(tab.button);
    EXPECT_TRUE(ui().Visible(tab.page)) << vexbase::WideToUtf8(tab.page);
    EXPECT_FALSE(ui().Enabled(tab.button));
    EXPECT_TRUE(ui().Enabled(previous)) << vexbase::WideToUtf8(previous);
    for (const SettingsTabCase& other : kSettingsTabCases) {
      // Comparing the pointers is enough, because both entries come from the same table.
      if (other.page != tab.page) {
        EXPECT_FALSE(ui().Visible(other.page)) << vexbase::WideToUtf8(other.page);
      }
    }
    previous = tab.button;
  }
}

TEST_F(FrontdeskSettingsDlgTest, TheCombosListTheirChoicesInTheCurrentLanguage) {
  // Each row holds the expected number of items and the language keys of the first and last one;
  // the texts are looked up in the language in force.
  struct {
    const wchar_t* combo;
    const char* first;
    const char* last;
    int count;
  } const combos[] = {{L"PlayStream", "STRING_BASE_HD", "STRING_BASE_SD", 2},
                      {L"CbRate", "STRING_BASE_HD", "STRING_BASE_SD", 2},
                      {L"CbLang", "STRING_CHN_SIMPLE", "STRING_ENGLISH", 2},
                      {L"CombAlarmType", "STRING_MOTION_ALARM_ARP", "STRING_KEEP_ALARM_ARP", 3},
                      {L"CombOpenVideo", "STRING_AUTO_ARP", "STRING_MANUAL_ARP", 2},
                      {L"CombStartVolume", "STRING_SOME_ARP", "STRING_NONE_ARP", 2}};
  Open();
  for (const auto& c : combos) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.combo));
    auto* combo = dynamic_cast<DirectUICore::CComboUI*>(ui().Find(c.combo));
    // Asserted because the cast gives null when the control is missing or is no combo, and the
    // following lines use the pointer.
    ASSERT_NE(combo, nullptr);
    // The count is asserted before items are fetched by index, up to the last one.
    ASSERT_EQ(combo->GetCount(), c.count);
    EXPECT_EQ(combo->GetItemAt(0)->GetText(), LangText(c.first));
    EXPECT_EQ(combo->GetItemAt(c.count - 1)->GetText(), LangText(c.last));
    EXPECT_EQ(combo->GetCurSel(), 0);
  }
  EXPECT_FALSE(ui().Visible(L"CbxVideoDecode")) << "hardware decoding stays hidden";
}

// Quit mode 1 is stored and shows as "BtnQuitMin". Each round changes the choice to "BtnExit" and
// closes the dialog in another way; the next round must find the stored choice again.
TEST_F(FrontdeskSettingsDlgTest, CancelCloseAndTheSystemCloseDropEditsAndReopeningShowsTheStoredValues) {
  hub().Script("HubletCfg.GetQuitMode", 1);
  // The empty name stands for the system close, which has no button.
  for (const wchar_t* closer : {L"BtnCancel", L"BtnClose", L""}) {
    HWND window = Open();
    ASSERT_TRUE(ui().Selected(L"BtnQuitMin"));
    ASSERT_TRUE(ui().Click(L"BtnExit"));
    // The two quit buttons exclude each other, so selecting one clears the other.
    EXPECT_FALSE(ui().Selected(L"BtnQuitMin"));
    if (*closer) {
      ASSERT_TRUE(ui().Click(closer));
    } else {
      // Sent straight to the window, as the system menu would do it.
      SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    ui().Pump();
    EXPECT_FALSE(DialogOpen()) << vexbase::WideToUtf8(closer);
    EXPECT_EQ(CCfgContainerDlg::Current(), nullptr);
    // The call list is not reset between the rounds, so this covers the closings before it too.
    EXPECT_FALSE(hub().Called("HubletCfg.SetQuitMode"));
    EXPECT_EQ(hub().NotifyWindow(1), nullptr) << "the key is released with the window";
  }
  Open();
  EXPECT_TRUE(ui().Selected(L"BtnQuitMin"));
  EXPECT_FALSE(ui().Selected(L"BtnExit"));
}

// Opening fills the login model from the last login. The user name stays in it, but the password
// must be blank after both ways of closing, with and without saving.
TEST_F(FrontdeskSettingsDlgTest, TheLoginRecordsPasswordDoesNotStayInTheModel) {
  SetStoredPassword("abc123");
  Open();
  EXPECT_STREQ(CCfgLogin::Get().loginParam.achUser, "clerk");
  ASSERT_TRUE(ui().Click(L"BtnCancel"));
  ui().Pump();
  EXPECT_STREQ(CCfgLogin::Get().loginParam.achPwd, "") << "closed without saving";
  Open();
  Apply();
  // One call in total also shows that the cancelled dialog before did not save the record.
  EXPECT_EQ(hub().CallCount("HubletLogin.SaveUserInfo"), 1);
  EXPECT_STREQ(CCfgLogin::Get().loginParam.achPwd, "") << "saved";
}

// Three empty password fields count as nothing to change, so the password tab neither sends a
// request nor stops the tabs after it.
TEST_F(FrontdeskSettingsDlgTest, SavingWithEmptyPasswordsStoresEveryTabAndSendsNoChange) {
  // Makes the alarm tab available, so that its settings are among the calls expected below.
  hub().Script("HubletCfg.HasAlarmNight", 1);
  Open();
  ASSERT_TRUE(ui().Click(L"BtnExit"));
  Apply();
  EXPECT_FALSE(DialogOpen());
  EXPECT_FALSE(hub().Called("HubletLogin.ModifyPwd"));
  for (const char* call : {"HubletCfg.SetQuitMode", "HubletLogin.SaveUserInfo", "HubletCfg.SetRecordSavePath",
                           "HubletCfg.SetSnapshotPath", "HubletCfg.SetUpdateMode", "HubletCfg.SetAlarmSetting"})
    EXPECT_EQ(hub().CallCount(call), 1) << call;
  // The counts checked before matter here: a call that was not made would have position -1 and
  // pass as the earlier one.
  EXPECT_LT(CallIndex("HubletCfg.SetRecordSavePath"), CallIndex("HubletCfg.SetSnapshotPath"));
  EXPECT_LT(CallIndex("HubletCfg.SetQuitMode"), CallIndex("HubletCfg.SetUpdateMode")) << "tab order";
}

// The three flags say which edits are empty after a refusal, so the user has to type again only
// what was wrong. They are not read for rows that send the change.
struct PasswordSaveCase {
  int level;
  const wchar_t* oldText;
  const wchar_t* newText;
  const wchar_t* confirm;
  const char* tipKey;  // null: the change is sent
  bool oldCleared, newCleared, confirmCleared;
};
// A wrong old password clears only the old field. A new password that equals the old one or breaks
// the rule clears the new field and its confirmation. A differing confirmation clears only itself.
constexpr PasswordSaveCase kPasswordSaveCases[] = {
    {1, L"wrong1", L"abc789", L"abc789", "STRING_PWD_ERR_ARP", true, false, false},
    {1, L"abc123", L"abc123", L"abc123", "STRING_PWD_NOT_SAME_MRP", false, true, true},
    {1, L"abc123", L"123456", L"123456", "STRING_PWD_NOT_RULE_MRP", false, true, true},
    {2, L"abc123", L"abcd1234", L"abcd1234", "STRING_PWD_NOT_STRONG_RULE_MRP", false, true, true},
    {1, L"abc123", L"abc789", L"abc788", "STRING_PWD_THE_SAME_MRP", false, false, true},
    {1, L"abc123", L"abc789", L"abc789", nullptr, false, false, false},
    {2, L"abc123", L"ab#cd123", L"ab#cd123", nullptr, false, false, false},
};

// The tabs are saved in order and the password tab can stop the rest. What comes before it is
// already stored at that moment and is not taken back.
TEST_F(FrontdeskSettingsDlgTest, APasswordRefusalKeepsTheDialogOpenAfterTheLoginTabIsSaved) {
  SetStoredPassword("abc123");
  for (const PasswordSaveCase& c : kPasswordSaveCases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.newText) + " level " + std::to_string(c.level));
    // The reset starts the call counts at zero for each case. It comes before the stored password
    // is set, so the password is in place whatever the reset clears.
    hub().Reset();
    SetStoredPassword("abc123");
    // The level is set before the dialog opens, so the dialog is built with the rule of this case.
    GetAppContext()->nPasswordLevel = c.level;
    ShowPasswordSetting();
    ui().Pump();
    TypePasswords(c.oldText, c.newText, c.confirm);
    Apply();
    EXPECT_EQ(hub().CallCount("HubletCfg.SetQuitMode"), 1) << "the login tab comes first";
    if (c.tipKey) {
      EXPECT_TRUE(DialogOpen());
      EXPECT_EQ(ui().Text(L"note"), LangText(c.tipKey));
      EXPECT_FALSE(hub().Called("HubletLogin.ModifyPwd"));
      EXPECT_FALSE(hub().Called("HubletCfg.SetRecordSavePath")) << "the tabs after it are not saved";
      EXPECT_FALSE(hub().Called("HubletCfg.SetUpdateMode"));
      EXPECT_EQ(ui().Text(L"EditOldPwd").empty(), c.oldCleared);
      EXPECT_EQ(ui().Text(L"EditNewPwd").empty(), c.newCleared);
      EXPECT_EQ(ui().Text(L"EditConfirmPwd").empty(), c.confirmCleared);
      // After a refusal the dialog is still open; cancelling it gives the next case a new one
      // instead of the old fields and level.
      ASSERT_TRUE(ui().Click(L"BtnCancel"));
      ui().Pump();
    } else {
      EXPECT_FALSE(DialogOpen());
      // Exactly one request, and the later tabs are saved as well: an accepted password does not
      // hold them up.
      EXPECT_EQ(hub().CallCount("HubletLogin.ModifyPwd"), 1);
      EXPECT_EQ(hub().CallCount("HubletCfg.SetUpdateMode"), 1);
    }
    EXPECT_FALSE(DialogOpen());
  }
}

// The dialog is opened anew for each level. Level 0 has no rule, so its text is empty and no limit
// is tried.
TEST_F(FrontdeskSettingsDlgTest, ThePasswordLevelSetsTheRuleTextAndTheLimit) {
  struct {
    int level;
    const char* rule;
    int limit;
  } const levels[] = {{1, "STRING_PWD_NOT_RULE_MRP", 16}, {2, "STRING_PWD_NOT_STRONG_RULE_MRP", 20}, {0, nullptr, 0}};
  for (const auto& level : levels) {
    GetAppContext()->nPasswordLevel = level.level;
    ShowPasswordSetting();
    ui().Pump();
    EXPECT_EQ(ui().Text(L"LbPwdStyle"), level.rule ? LangText(level.rule) : L"") << level.level;
    if (level.limit > 0) {
      // Typing 30 characters is more than either limit allows, so the edit must cut the text to 16
      // at level 1 and to 20 at level 2.
      ASSERT_TRUE(ui().Type(L"EditNewPwd", std::wstring(30, L'a')));
      EXPECT_EQ(ui().Text(L"EditNewPwd").size(), static_cast<size_t>(level.limit)) << level.level;
    }
    ASSERT_TRUE(ui().Click(L"BtnCancel"));
    ui().Pump();
  }
}

// Two real changes and one save of the same language, in that order. An unrelated window stays
// open throughout to show that texts are reloaded outside the settings dialog too.
TEST_F(FrontdeskSettingsDlgTest, ChoosingAnotherLanguageReloadsTheTextsOfOpenWindowsOnlyWhenItChanged) {
  RecordingTarget main;
  GetAppContext()->hMainWnd = main.hwnd();
  DirectUICore::CAppWindow other(L"CHECK_UPDATE_DLG.xml", 255, false);
  ASSERT_TRUE(other.Create(nullptr, L"other", WS_POPUP, 0));
  auto* title = other.FindControl(L"title");
  ASSERT_NE(title, nullptr);
  // Counts only the message about changed settings, so other messages to the main window do not
  // disturb the comparison. The list is not cleared, so the number grows over the steps.
  const auto settingsNotices = [&] {
    return std::count_if(main.received().begin(), main.received().end(),
                         [](const RecordingTarget::Received& r) { return r.msg == WM_UI_FILE_SETTINGS_CHANGED; });
  };
  // The language types and the items of the combo are numbered differently: type 2 is item 1 and
  // type 1 is item 0. The last step stores type 2 and chooses item 1, which is the same language,
  // so the number of requests stays at 2.
  struct {
    int stored;         // the language type the module holds
    int chosen;         // the item chosen in "CbLang"
    const char* loaded; // the language in force afterwards
    int requests;       // SetLanguageType calls so far
  } const steps[] = {{2, 0, "chinese", 1}, {1, 1, "English", 2}, {2, 1, "English", 2}};
  int notices = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.loaded + std::string(" from ") + std::to_string(step.stored));
    // Taken before the dialog opens, to compare the title across the whole step.
    const std::wstring before = title->GetText();
    hub().Script("HubletCfg.GetLanguageType", step.stored);
    Open();
    ASSERT_TRUE(ui().Click(L"BtnParamSet"));
    auto* languages = dynamic_cast<DirectUICore::CComboUI*>(ui().Find(L"CbLang"));
    ASSERT_NE(languages, nullptr);
    EXPECT_EQ(languages->GetCurSel(), step.stored == 2 ? 1 : 0);
    languages->SelectItem(step.chosen);
    Apply();
    EXPECT_FALSE(DialogOpen());
    EXPECT_EQ(hub().CallCount("HubletCfg.SetLanguageType"), step.requests);
    EXPECT_EQ(langsel::CurrentLanguage().Name(), step.loaded);
    EXPECT_EQ(title->GetText(), LangText("STRING_VERSION_UPDATE")) << "the open window shows the language in force";
    // Both sides ask whether the language is English. Stored 2 with item 0 gives true against
    // false, a change; stored 2 with item 1 gives true on both sides, no change.
    const bool switched = (step.stored == 2) != (step.chosen == 1);
    EXPECT_EQ(title->GetText() != before, switched);
    notices += switched ? 1 : 0;
    EXPECT_EQ(settingsNotices(), notices) << "the main window hears of a change only";
  }
  // The recording window is local to this test, so the context must not keep its handle after it
  // is gone.
  GetAppContext()->hMainWnd = nullptr;
}

// Walks each pair through the same cycle: receiving off keeps the sound box disabled, on enables
// it, and off again both clears and disables it.
TEST_F(FrontdeskSettingsDlgTest, ASoundBoxFollowsItsReceiveBoxAndTheFilterIsSentOnSave) {
  // Grants every right that is asked for; without it the rows checked below would not be shown.
  hub().Script("HubletLogin.HasRight", 1);
  Open();
  ASSERT_TRUE(ui().Click(L"BtnMsgSetting"));
  for (const wchar_t* row : {L"VtMsgEvent", L"VtMsgSystem", L"VtMsgHuman", L"VtMsgExam", L"VtMsgBlack",
                             L"VtMsgFaceshop", L"VtMsgDetach"})
    EXPECT_TRUE(ui().Visible(row)) << vexbase::WideToUtf8(row);
  // These two rows stay hidden even with the rights granted.
  EXPECT_FALSE(ui().Visible(L"VtMsgAlarm"));
  EXPECT_FALSE(ui().Visible(L"VtMsgSpotInspection"));
  for (const auto& [receive, sound] : {std::pair{L"BtnRcvHumanAlarm", L"BtnAudioHumanAlarm"},
                                       std::pair{L"BtnRcvBlack", L"BtnAudioBlack"},
                                       std::pair{L"BtnRcvFaceShop", L"BtnAudioFaceShop"},
                                       std::pair{L"BtnRcvDetachment", L"BtnAudioDetachment"}}) {
    SCOPED_TRACE(vexbase::WideToUtf8(receive));
    EXPECT_FALSE(ui().Enabled(sound)) << "nothing received yet";
    // Enabling the sound box does not select it; sound has to be chosen on its own.
    ASSERT_TRUE(ui().Click(receive));
    EXPECT_TRUE(ui().Enabled(sound));
    EXPECT_FALSE(ui().Selected(sound));
    ASSERT_TRUE(ui().Click(sound));
    EXPECT_TRUE(ui().Selected(sound));
    ASSERT_TRUE(ui().Click(receive));
    EXPECT_FALSE(ui().Selected(sound));
    EXPECT_FALSE(ui().Enabled(sound));
    // The third click leaves the receive box selected, so after the loop all four types are
    // received and none has sound.
    ASSERT_TRUE(ui().Click(receive));
    EXPECT_TRUE(ui().Enabled(sound));
    EXPECT_FALSE(ui().Selected(sound)) << "enabled again unselected";
  }
  // The only sound switched on before saving, which is why just one of the two sound flags checked
  // below is set.
  ASSERT_TRUE(ui().Click(L"BtnAudioBlack"));
  Apply();
  // The filter goes out once for the whole tab, while the sounds are stored with one call per
  // flag.
  EXPECT_EQ(hub().CallCount("HubletMain.SetFilterMsg"), 1);
  EXPECT_EQ(hub().CallCount("HubletCfg.SetMsgAudio"), CMsgRcv::kSoundFlags);
  const CMsgRcv& model = CMsgRcv::Get();
  // Two of the four received types are looked up in the model, together with one that was not
  // touched.
  EXPECT_EQ(model.receive[3], 1);
  EXPECT_EQ(model.receive[5], 1);
  EXPECT_EQ(model.receive[0], 0);
  EXPECT_EQ(model.sound[0], 0);
  EXPECT_EQ(model.sound[1], 1);
}

// No right is scripted here, unlike in the test before.
TEST_F(FrontdeskSettingsDlgTest, WithoutTheRightsOnlyTheSystemRowShows) {
  Open();
  ASSERT_TRUE(ui().Click(L"BtnMsgSetting"));
  EXPECT_TRUE(ui().Visible(L"VtMsgSystem"));
  for (const wchar_t* row : {L"VtMsgEvent", L"VtMsgAlarm", L"VtMsgHuman", L"VtMsgExam", L"VtMsgBlack",
                             L"VtMsgFaceshop", L"VtMsgDetach", L"VtMsgSpotInspection"})
    EXPECT_FALSE(ui().Visible(row)) << vexbase::WideToUtf8(row);
  // Saving an unchanged tab must not send the filter again.
  Apply();
  EXPECT_FALSE(hub().Called("HubletMain.SetFilterMsg")) << "nothing changed";
}

TEST_F(FrontdeskSettingsDlgTest, TheFolderButtonsPickAndOpenOnlyExistingFolders) {
  vextest::TempDir folder;
  Open();
  ASSERT_TRUE(ui().Click(L"BtnFileSet"));
  // Starts from an empty field, so a refused choice shows as a field that is still empty.
  ui().Find(L"EditSnapShotPath")->SetText(L"");
  // No folder answer has been prepared yet, which the fake shell treats as a cancelled choice.
  ASSERT_TRUE(ui().Click(L"BtnSnapShotChangeDir"));
  EXPECT_EQ(ui().Text(L"EditSnapShotPath"), L"") << "cancelled";
  shell().AnswerFolder(folder.path() + "missing");
  ASSERT_TRUE(ui().Click(L"BtnSnapShotChangeDir"));
  EXPECT_EQ(ui().Text(L"EditSnapShotPath"), L"") << "a folder that does not exist";
  std::string chosen = folder.path();
  // Removes the final '/', so the check below shows that the dialog adds it back.
  chosen.pop_back();
  shell().AnswerFolder(chosen);
  ASSERT_TRUE(ui().Click(L"BtnSnapShotChangeDir"));
  EXPECT_EQ(ui().Text(L"EditSnapShotPath"), vexbase::Utf8ToWide(folder.path())) << "with its '/'";

  ASSERT_TRUE(ui().Click(L"BtnSnapShotOpenDir"));
  // A copy of the call list, so both ends of the search belong to the same container.
  const auto calls = shell().Calls();
  EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                         [&](const std::string& c) { return c.find("xdg-open") != std::string::npos &&
                                                            c.find(chosen) != std::string::npos; }),
            calls.end());
  // A path that does not exist, set directly in the field, so the open button has to answer with
  // its tip.
  ui().Find(L"EditRecordPath")->SetText(vexbase::Utf8ToWide(folder.path() + "gone/"));
  ASSERT_TRUE(ui().Click(L"BtnRecordOpenDir"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_RECORDSAVE_TIP"));
  // An empty path gets the same treatment as a missing folder, with the text for snapshots.
  ui().Find(L"EditSnapShotPath")->SetText(L"");
  ASSERT_TRUE(ui().Click(L"BtnSnapShotOpenDir"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SNAPSHOT_TIP"));

  // A valid snapshot folder is put back before saving. The record folder is stored as it stands in
  // the field, although it does not exist.
  ui().Find(L"EditSnapShotPath")->SetText(vexbase::Utf8ToWide(folder.path()));
  Apply();
  EXPECT_EQ(CCfgFile::Get().snapshotFolder, vexbase::Utf8ToWide(folder.path()));
  EXPECT_EQ(CCfgFile::Get().recordFolder, vexbase::Utf8ToWide(folder.path() + "gone/"));
}

TEST_F(FrontdeskSettingsDlgTest, StartAtLoginWritesAndRemovesTheAutostartEntry) {
  // Lies under the temporary folder that the fixture sets as XDG_CONFIG_HOME, so the user's real
  // autostart folder is not touched.
  const std::string entry = config_.path() + "autostart/Vexor.desktop";
  Open();
  EXPECT_FALSE(ui().Selected(L"BtnAutoRun"));
  ASSERT_TRUE(ui().Click(L"BtnAutoRun"));
  Apply();
  const std::string written = vextest::ReadFile(entry);
  ASSERT_FALSE(written.empty());
  EXPECT_NE(written.find("frontdesk_test"), std::string::npos) << written;
  // Reopening must show the box selected, so the second click switches the option off again.
  Open();
  EXPECT_TRUE(ui().Selected(L"BtnAutoRun"));
  ASSERT_TRUE(ui().Click(L"BtnAutoRun"));
  Apply();
  // A missing file also reads as empty, which is what the removal is recognised by.
  EXPECT_TRUE(vextest::ReadFile(entry).empty());
  EXPECT_FALSE(IsAutoRunEnabled());
}

TEST_F(FrontdeskSettingsDlgTest, AnotherAlarmTypeReloadsItsSettingsAndSavingWritesTheFive) {
  hub().Script("HubletCfg.HasAlarmNight", 1);
  Open();
  ASSERT_TRUE(ui().Click(L"BtnAlarmSet"));
  // Taken after the tab is shown, because settings may be loaded on the way there; only the load
  // caused by the new choice is counted.
  const int loads = hub().CallCount("HubletCfg.GetAlarmSetting");
  auto* types = dynamic_cast<DirectUICore::CComboUI*>(ui().Find(L"CombAlarmType"));
  ASSERT_NE(types, nullptr);
  EXPECT_EQ(types->GetCurSel(), 0);
  types->SelectItem(2);
  ui().Pump();
  EXPECT_EQ(hub().CallCount("HubletCfg.GetAlarmSetting"), loads + 1);
  // Alarm types count from 1 and the combo's items from 0, so item 2 is type 3.
  EXPECT_EQ(CAlarmParam::Get().alarmType, 3);
  ASSERT_TRUE(ui().Click(L"CheckAlarmSelect"));
  // Here the model keeps the item number unchanged, unlike the alarm type: item 1 is stored as 1.
  dynamic_cast<DirectUICore::CComboUI*>(ui().Find(L"CombStartVolume"))->SelectItem(1);
  Apply();
  // One call writes the settings, and they belong to the type chosen last.
  EXPECT_EQ(hub().CallCount("HubletCfg.SetAlarmSetting"), 1);
  EXPECT_EQ(CAlarmParam::Get().alarmType, 3);
  EXPECT_EQ(CAlarmParam::Get().playContinue, 1);
  EXPECT_EQ(CAlarmParam::Get().startVolume, 1);
}

}  // namespace

namespace {

// Follows the reminder to its end: the click closes the tip and leaves the settings dialog open on
// the password page, not on its usual login page.
TEST_F(FrontdeskSettingsDlgTest, TheChangePasswordTipOpensTheDialogOnThePasswordTab) {
  auto* tip = new CModifyTipDlg();
  ASSERT_TRUE(tip->Create(nullptr, L"tip", WS_POPUP, 0));
  tip->ShowWindow(true);
  ui().Pump();
  ASSERT_TRUE(ui().Click(L"BtnModify"));
  ui().Pump();
  EXPECT_TRUE(DialogOpen());
  EXPECT_TRUE(ui().Visible(L"ModifyPwd"));
  // The button of the shown tab is disabled, which confirms that the tab was switched and not just
  // its page made visible.
  EXPECT_FALSE(ui().Enabled(L"BtnModifyPwd"));
  EXPECT_EQ(FindWindowW(L"CModifyTipDlg", nullptr), nullptr);
}

}  // namespace
