/*
 * Stands in for the business layer behind the exported C functions: the pointers they hand out
 * lead to sub-objects owned by one FakeHublet, and tests fill those objects' fields beforehand and
 * read back what was asked. A typical call passes its name to Record, stores its arguments in a
 * list and answers from preset data or from a value looked up by name with Scripted. Notifications
 * travel the other way, from Emit or EmitRecords to a window registered through SetNotifyWnd.
 * Reset rebuilds the sub-objects and must run on the GUI thread before presets are made.
 */
#include "testkit/fake_hublet.h"

#include <apigate/human_alarm_records.h>
#include <gtest/gtest.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fakehub {

void RecordCall(const std::string& name) { FakeHublet::Get().Record(name); }
long long ScriptedValue(const std::string& name) { return FakeHublet::Get().Scripted(name); }

}  // namespace fakehub

namespace {

// These ids are posted and the rest are sent. A posted message is handled after Emit has returned,
// so it cannot carry a pointer to a temporary record.
bool IsPostedNotification(UINT id) {
  return id == WM_HUB_PLAY_STARTED || id == WM_HUB_PLAYER_LOADING || id == WM_HUB_PLAYER_LOADING2;
}

// A copy of a record that lives for one send.
class SendLifetimeRecord {
 public:
  // A null record or a size of zero leaves the copy empty, and Pointer then returns 0.
  SendLifetimeRecord(const void* record, size_t bytes) {
    if (record && bytes) bytes_.assign(static_cast<const unsigned char*>(record), static_cast<const unsigned char*>(record) + bytes);
  }
  // The bytes are overwritten as the send ends. A window that needs the record later has to copy
  // it while handling the message.
  ~SendLifetimeRecord() { std::fill(bytes_.begin(), bytes_.end(), 0xDD); }
  uintptr_t Pointer() const { return bytes_.empty() ? 0 : reinterpret_cast<uintptr_t>(bytes_.data()); }

 private:
  std::vector<unsigned char> bytes_;
};

}  // namespace

void FakeLogin::SetKefuMode(int mode) {
  fakehub::RecordCall("HubletLogin.SetKefuMode " + std::to_string(mode));
  kefuMode = mode;
}

int FakeLogin::GetKefuMode() {
  fakehub::RecordCall("HubletLogin.GetKefuMode");
  return kefuMode;
}

int FakeLogin::LoginKefu(const KefuLoginParam* param) {
  fakehub::RecordCall("HubletLogin.LoginKefu");
  if (param) lastKefu = *param;
  return 0;
}

// Returns the account field inside lastLogin, so the text changes with the next Login and the
// pointer dies with Reset.
const char* FakeLogin::GetLoginParam() {
  fakehub::RecordCall("HubletLogin.GetLoginParam");
  return lastLogin.achUser;
}

const char* FakeLogin::GetLoginResult() {
  fakehub::RecordCall("HubletLogin.GetLoginResult");
  // The bytes are a result record and not text. The caller has to cast the pointer back before
  // reading it.
  return reinterpret_cast<const char*>(&loginResult);
}

SdkUserInfo* FakeLogin::GetUserInfo() {
  fakehub::RecordCall("HubletLogin.GetUserInfo");
  return &userInfo;
}

void FakeLogin::GetUserInfoList(std::vector<SdkLoginParam>* out) {
  fakehub::RecordCall("HubletLogin.GetUserInfoList");
  if (out) *out = remembered;
}

// Removes every remembered login with this account and returns 0 if at least one went, otherwise
// -1. A null account matches nothing and so gives -1.
int FakeLogin::DelUserInfo(const char* account) {
  fakehub::RecordCall(std::string("HubletLogin.DelUserInfo ") + (account ? account : ""));
  const auto before = remembered.size();
  remembered.erase(std::remove_if(remembered.begin(), remembered.end(),
                                  [&](const SdkLoginParam& user) { return account && std::strcmp(user.achUser, account) == 0; }),
                   remembered.end());
  return remembered.size() < before ? 0 : -1;
}

int FakeLogin::CheckUpgrade(int isAuto) {
  fakehub::RecordCall("HubletLogin.CheckUpgrade " + std::to_string(isAuto));
  upgradeChecks.push_back(isAuto);
  return 0;
}

void FakeQzSdk::GetResumeWndList(std::vector<PlayWndInfo>* out) {
  fakehub::RecordCall("HubletQzSdk.GetResumeWndList");
  if (out) *out = resumeList;
}

void FakeQzSdk::AddResumeWnd(const PlayWndInfo* record) {
  fakehub::RecordCall("HubletQzSdk.AddResumeWnd");
  if (record) resumeList.push_back(*record);
}

// Entries store the window as a number, so the handle is converted before comparing. All entries
// for that window are removed, and an unknown window changes nothing.
void FakeQzSdk::RemoveResumeWnd(const HWND* window) {
  fakehub::RecordCall("HubletQzSdk.RemoveResumeWnd");
  if (!window) return;
  const uint64_t key = VexHandleValue(*window);
  std::erase_if(resumeList, [key](const PlayWndInfo& entry) { return entry.hWnd == key; });
}

// Returns 0 when the window has a preset state and -1 when it has none, in which case out is not
// written.
int FakeQzSdk::GetHwndPlayState(HWND window, PlayWndInfo* out) {
  fakehub::RecordCall("HubletQzSdk.GetHwndPlayState");
  auto found = playStates.find(window);
  if (found == playStates.end()) return -1;
  if (out) *out = found->second;
  return 0;
}

std::vector<PlayWndInfo>* FakeQzSdk::GetPlayWndList(std::vector<PlayWndInfo>* out) {
  fakehub::RecordCall("HubletQzSdk.GetPlayWndList");
  if (!out) return out;
  out->clear();
  for (const auto& [window, record] : playStates) {
    out->push_back(record);
    // The map key is the authority for the window, so it replaces whatever hWnd the preset record
    // holds. GetHwndPlayState, by contrast, returns the record as stored.
    out->back().hWnd = VexHandleValue(window);
  }
  return out;
}

void FakeQzSdk::GetPlayRequests(std::vector<PlayRequest>* out, HWND window) {
  fakehub::RecordCall("HubletQzSdk.GetPlayRequests");
  auto found = playRequests.find(window);
  // A window without requests clears the caller's list, so nothing from an earlier query remains
  // in it.
  if (out) *out = found == playRequests.end() ? std::vector<PlayRequest>() : found->second;
}

// Only notes the request and returns the scripted value. The details themselves are fetched with
// GetExamDetail, which reads the examDetails a test has set.
int FakeQzSdk::SendQueryExamDetails(int examId, int kind) {
  fakehub::RecordCall("HubletQzSdk.SendQueryExamDetails");
  examQueries.emplace_back(examId, kind);
  return static_cast<int>(fakehub::ScriptedValue("HubletQzSdk.SendQueryExamDetails"));
}

int FakeQzSdk::GetExamDetail(SdkStoreExamDetail* out, int examId) {
  fakehub::RecordCall("HubletQzSdk.GetExamDetail");
  auto found = examDetails.find(examId);
  if (found == examDetails.end()) return 0;
  if (out) *out = found->second;
  return 1;
}

int FakeQzSdk::SetWindowScale(HWND, int, int, float scale) {
  char text[32];
  // One decimal keeps the recorded text stable: 1.5 becomes "HubletQzSdk.SetWindowScale 1.5" and 2
  // becomes "2.0". Scales that differ in later digits can therefore read the same.
  std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(scale));
  fakehub::RecordCall(std::string("HubletQzSdk.SetWindowScale ") + text);
  return 0;
}

int FakeQzSdk::StopAlartPlayer(HWND) {
  fakehub::RecordCall("HubletQzSdk.StopAlartPlayer");
  return 0;
}

int FakeQzSdk::StopRecordMp4(void*) {
  fakehub::RecordCall("HubletQzSdk.StopRecordMp4");
  return 0;
}

int FakeQzSdk::SendQueryAlarmNights(int type, int status, const char* store, const char* created,
                                    const char* treated, int page, int limit) {
  // Brackets mark the text arguments, so an empty or null one still shows as "[]". Type 1, status
  // 0, created "a", page 2 and limit 20 end in "1 0 [] [a] [] 2 20".
  fakehub::RecordCall("HubletQzSdk.SendQueryAlarmNights " + std::to_string(type) + " " + std::to_string(status) + " [" +
                      (store ? store : "") + "] [" + (created ? created : "") + "] [" + (treated ? treated : "") +
                      "] " + std::to_string(page) + " " + std::to_string(limit));
  return 0;
}

int FakeQzSdk::SendStatusAlarmNights(int status, int id) {
  fakehub::RecordCall("HubletQzSdk.SendStatusAlarmNights " + std::to_string(status) + " " + std::to_string(id));
  return 0;
}

int FakeQzSdk::SetSelectAlarmNights(int id, int selected) {
  fakehub::RecordCall("HubletQzSdk.SetSelectAlarmNights " + std::to_string(id) + " " + std::to_string(selected));
  return 1;
}

int FakeQzSdk::GetAlartData(std::vector<SdkAlarmInfoItem>* out, int status) {
  fakehub::RecordCall("HubletQzSdk.GetAlartData");
  const auto found = dutyAlarms.find(status);
  // Appends to the caller's list and does not clear it, so a caller that wants just this status
  // must pass an empty vector. The result is 1 even when nothing was added.
  if (out && found != dutyAlarms.end()) out->insert(out->end(), found->second.begin(), found->second.end());
  return 1;
}

// The total is preset separately from dutyAlarms and need not equal the number of alarms
// GetAlartData delivers. This lets a test announce more alarms than it supplies.
int FakeQzSdk::GetAlartDataCount(int status) {
  const auto found = dutyAlarmTotals.find(status);
  return found == dutyAlarmTotals.end() ? 0 : found->second;
}

int FakeQzSdk::AddAlartPlayerData(int status, const char* id) {
  fakehub::RecordCall("HubletQzSdk.AddAlartPlayerData " + std::to_string(status) + " [" + (id ? id : "") + "]");
  return 1;
}

int FakeQzSdk::SetPausePlay(HWND, bool pause, int) {
  fakehub::RecordCall(std::string("HubletQzSdk.SetPausePlay ") + (pause ? "1" : "0"));
  return 0;
}

int FakeQzSdk::StopPoll(int kind, HWND) {
  fakehub::RecordCall("HubletQzSdk.StopPoll " + std::to_string(kind));
  return 0;
}

int FakeQzSdk::StopAllPoll() {
  fakehub::RecordCall("HubletQzSdk.StopAllPoll");
  return 0;
}

int FakeQzSdk::StartGroupPoll(HWND, const std::vector<PollPlayItem>* items) {
  fakehub::RecordCall("HubletQzSdk.StartGroupPoll");
  if (items) lastGroupPoll = *items;
  return 0;
}

// Shares lastRotate with StartPollInGroup, so the field holds the state from whichever ran last
// with a non-null pointer. The recorded call names tell which one it was.
int FakeQzSdk::StartRotatePoll(RotatePollState* state) {
  fakehub::RecordCall("HubletQzSdk.StartRotatePoll");
  if (state) lastRotate = *state;
  return 0;
}

int FakeQzSdk::StartPollInGroup(RotatePollState* state) {
  fakehub::RecordCall("HubletQzSdk.StartPollInGroup");
  if (state) lastRotate = *state;
  return 0;
}

// Reads the paused flag of the preset play state. SetPausePlay records its call but does not
// update that flag, so a test has to set it in playStates. An unknown window counts as not paused.
int FakeQzSdk::GetPausePlay(HWND window) {
  auto found = playStates.find(window);
  return found == playStates.end() ? 0 : found->second.nPaused;
}

int FakeQzSdk::GetAuthoritySwitch(int which) {
  // The switch number is part of the script name, so each switch is scripted on its own, for
  // example as "HubletQzSdk.GetAuthoritySwitch 3". The call itself is not recorded.
  return static_cast<int>(FakeHublet::Get().Scripted("HubletQzSdk.GetAuthoritySwitch " + std::to_string(which)));
}

int FakeQzSdk::StartRecordMp4(HWND, const char* path) {
  fakehub::RecordCall(std::string("HubletQzSdk.StartRecordMp4 ") + (path ? path : ""));
  return 1;
}

int FakeQzSdk::StartRecord(HWND) {
  fakehub::RecordCall("HubletQzSdk.StartRecord");
  return 0;
}

int FakeQzSdk::StopRecord(bool send) {
  fakehub::RecordCall(std::string("HubletQzSdk.StopRecord ") + (send ? "1" : "0"));
  return 0;
}

int FakeQzSdk::QueryDeviceFunction(const SdkQueryDeviceFunctionParam* query) {
  if (query) {
    fakehub::RecordCall("HubletQzSdk.QueryDeviceFunction " + std::to_string(query->nStoreId) + " " +
                        std::to_string(query->nDeviceAutoId) + " " + std::to_string(query->nChannelId) + " " +
                        std::to_string(query->nAbilityType));
  }
  // The script name has no arguments, unlike the recorded text, so one scripted answer serves
  // every device and ability.
  return static_cast<int>(FakeHublet::Get().Scripted("HubletQzSdk.QueryDeviceFunction"));
}

int FakeQzSdk::SetWindowRatio(HWND, int mode) {
  fakehub::RecordCall("HubletQzSdk.SetWindowRatio " + std::to_string(mode));
  return 0;
}

int FakeQzSdk::SetMixMuteSpeaker(HWND, bool mute) {
  fakehub::RecordCall(std::string("HubletQzSdk.SetMixMuteSpeaker ") + (mute ? "1" : "0"));
  return 0;
}

int FakeQzSdk::NotifySpeakerState(HWND window, int state) {
  fakehub::RecordCall("HubletQzSdk.NotifySpeakerState " + std::to_string(state));
  speakerStates.emplace_back(window, state);
  return 0;
}

// A right listed in missingRights is refused first, whatever the script says. The others share one
// scripted answer, and as an unscripted name yields 0, they are refused too until a test scripts
// "HubletLogin.HasRight".
int FakeLogin::HasRight(int right) {
  fakehub::RecordCall("HubletLogin.HasRight");
  for (int missing : missingRights) {
    if (missing == right) return 0;
  }
  return static_cast<int>(FakeHublet::Get().Scripted("HubletLogin.HasRight"));
}

int FakeMain::GetStoreInfo(int storeId, SdkStoreInfo* out) {
  fakehub::RecordCall("HubletMain.GetStoreInfo");
  auto found = stores.find(storeId);
  if (found == stores.end() || !out) return 0;
  *out = found->second;
  return 1;
}

char* FakeQzSdk::SetStartParam(char* text) {
  fakehub::RecordCall(std::string("HubletQzSdk.SetStartParam ") + (text ? text : ""));
  return text;
}

void FakeQzSdk::ReportActEx(bool minimised) {
  fakehub::RecordCall("HubletQzSdk.ReportActEx");
  activityReports.push_back(minimised);
}

// Needs both a preset entry and a non-null out to return true. Nothing is recorded here, so the
// call cannot be counted.
bool FakeQzSdk::GetRecordSegments(std::string key, RecordSegmentInfo* out) {
  const auto found = recordSegments.find(key);
  if (found == recordSegments.end() || !out) return false;
  *out = found->second;
  return true;
}

int FakeMain::DealHumanAlarm(const char* alarmIds, const SdkHumanAlarmDeal* deal) {
  fakehub::RecordCall("HubletMain.DealHumanAlarm");
  // Logs the ids, then the way and alarm id of the deal: ids "5,6" with way 2 and alarm 5 give
  // "5,6 2 5". A null deal is logged as "-".
  humanAlarmDeals.push_back(std::string(alarmIds ? alarmIds : "") + " " +
                            (deal ? std::to_string(deal->deal_way) + " " + std::to_string(deal->alarm_id) : "-"));
  // One text is added per call, even for a null deal, so an index here matches the same index in
  // humanAlarmDeals. The field size bounds the read.
  humanAlarmDealTexts.push_back(deal ? vexbase::FieldText(deal->contents, sizeof(deal->contents)) : "");
  return static_cast<int>(fakehub::ScriptedValue("HubletMain.DealHumanAlarm"));
}

int FakeMain::RequestStoresDetail(int storeId) {
  fakehub::RecordCall("HubletMain.RequestStoresDetail");
  storeDetailRequests.push_back(storeId);
  return static_cast<int>(fakehub::ScriptedValue("HubletMain.RequestStoresDetail"));
}

int FakeMain::DownloadPic(const char* url, const char* localPath) {
  fakehub::RecordCall("HubletMain.DownloadPic");
  // Only the request is kept and no file is written. A test that needs the picture has to create
  // it at the local path.
  pictureDownloads.push_back(std::string(url ? url : "") + " " + (localPath ? localPath : ""));
  return static_cast<int>(fakehub::ScriptedValue("HubletMain.DownloadPic"));
}

int FakeDevice::SetDeviceRateType(const char* key, int type) {
  fakehub::RecordCall("HubletDevice.SetDeviceRateType " + std::string(key ? key : "") + " " + std::to_string(type));
  return 0;
}

// Answers are preset by setting type alone. The ids from the view are stamped over the copy
// afterwards, so one preset answer fits whichever device and channel asked. out must not be null
// when an answer exists, and it is untouched when there is none.
int FakeDevice::GetSettingAnswer(const DeviceSettingView& view, int type, SdkDeviceSettingParam* out) {
  auto found = settingAnswers.find(type);
  if (found == settingAnswers.end()) return 0;
  *out = found->second;
  out->dwStoreId = view.dwStoreId;
  out->dwDeviceAutoId = view.dwDeviceAutoId;
  out->dwChannelId = view.dwChannelId;
  out->emType = static_cast<uint32_t>(type);
  return 1;
}

// Hands out the live list and not a copy. Changes made by the caller or by ReorderPollGroups show
// through the same pointer.
std::vector<PollGroupInfo>* FakeDevice::GetPollGroupList() {
  fakehub::RecordCall("HubletDevice.GetPollGroupList");
  return &pollGroups;
}

int FakeStream::QueryRecordList(RecordQueryParam* query) {
  fakehub::RecordCall("HubletAVStream.QueryRecordList");
  const auto* bytes = reinterpret_cast<const unsigned char*>(query);
  // Copies the raw bytes, so the query may go away after the call. The pointer must be readable
  // for the full 384 bytes.
  if (bytes) queries.emplace_back(bytes, bytes + 384);
  return 0;
}

// The folder depends on the account of the latest login, so the result changes after each Login
// and after Reset.
std::string FakeConfig::UserSub(const char* folder) {
  return vexbase::UserFolder(vexbase::FieldText(FakeHublet::Get().login().lastLogin.achUser)) + folder;
}

// Reset runs while the static in Get is still being built, so it must not call Get itself:
// re-entering that initialisation is undefined behaviour.
FakeHublet::FakeHublet() { Reset(); }

FakeHublet& FakeHublet::Get() {
  static FakeHublet fake;
  return fake;
}

// Replaces the sub-objects, which drops the presets and logs they held. Pointers obtained earlier
// from GetMainPtr and its siblings are dead afterwards, so code that caches them must fetch them
// again.
void FakeHublet::Reset() {
  main_ = std::make_unique<FakeMain>();
  login_ = std::make_unique<FakeLogin>();
  config_ = std::make_unique<FakeConfig>();
  device_ = std::make_unique<FakeDevice>();
  qzsdk_ = std::make_unique<FakeQzSdk>();
  stream_ = std::make_unique<FakeStream>();
  scripts_.clear();
  calls_.clear();
  windows_.clear();
  during_.clear();
  exportLogins_.clear();
  // The thread that calls Reset is the one Record accepts from then on.
  guiThread_ = std::this_thread::get_id();
  offThreadCalls_ = 0;
}

// An operation without a script answers 0. The name must match exactly, including any argument
// text the caller appended.
long long FakeHublet::Scripted(const std::string& operation) const {
  auto found = scripts_.find(operation);
  return found == scripts_.end() ? 0 : found->second;
}

// Logs a call and then runs the action a test has attached to that exact text. The call is logged
// first, so the action already sees it in CallCount.
void FakeHublet::Record(const std::string& call) {
  if (std::this_thread::get_id() != guiThread_) {
    // A call from another thread fails the test and is counted, but it is neither logged nor
    // allowed to run an action. That also keeps calls_ from being changed by two threads at once.
    ++offThreadCalls_;
    ADD_FAILURE() << "business-layer call off the GUI thread: " << call;
    return;
  }
  calls_.push_back(call);
  auto action = during_.find(call);
  if (action != during_.end()) action->second();
}

// Compares whole texts. After StopPoll(1), "HubletQzSdk.StopPoll 1" counts one call while
// "HubletQzSdk.StopPoll" counts none.
int FakeHublet::CallCount(const std::string& call) const {
  return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}

void FakeHublet::SetNotifyWindow(int key, HWND window) { windows_[key] = window; }

// Null windows are skipped, because registering null under a key leaves its entry in the map.
HWND FakeHublet::NotifyWindow() const {
  for (const auto& [key, window] : windows_) {
    if (window) return window;
  }
  return nullptr;
}

HWND FakeHublet::NotifyWindow(int key) const {
  auto found = windows_.find(key);
  return found == windows_.end() ? nullptr : found->second;
}

// Keeps the full login history in exportLogins_ and the latest one in lastLogin, which
// GetLoginParam and UserSub read.
void FakeHublet::RecordExportLogin(const SdkLoginParam& param) {
  exportLogins_.push_back(param);
  login_->lastLogin = param;
}

// Delivers to the first registered window and returns 0 when there is none. For a sent message the
// result is the window's own answer. For a posted one it just says whether posting worked.
LRESULT FakeHublet::Emit(UINT id, WPARAM wParam, LPARAM lParam) {
  HWND window = NotifyWindow();
  if (!window) return 0;
  if (IsPostedNotification(id)) return PostMessageW(window, id, wParam, lParam);
  return SendMessageW(window, id, wParam, lParam);
}

// Sends copies of the records so that they are valid during the handler and no longer. A byte
// count of zero means that the argument is itself the value to pass: with wRecord 7 and wBytes 0,
// the window receives wParam 7.
LRESULT FakeHublet::EmitRecords(UINT id, const void* wRecord, size_t wBytes, const void* lRecord, size_t lBytes) {
  // The copies would be gone before a posted message is handled, so these ids go out with zero
  // parameters.
  if (IsPostedNotification(id)) return Emit(id, 0, 0);
  SendLifetimeRecord w(wRecord, wBytes);
  SendLifetimeRecord l(lRecord, lBytes);
  const WPARAM wParam = wBytes ? w.Pointer() : reinterpret_cast<WPARAM>(wRecord);
  const LPARAM lParam = lBytes ? static_cast<LPARAM>(l.Pointer()) : reinterpret_cast<LPARAM>(lRecord);
  return Emit(id, wParam, lParam);
}

extern "C" {

HUBLET_API int InitHublet() {
  FakeHublet::Get().Record("InitHublet");
  return 1;
}

HUBLET_API void SetNotifyWnd(int key, HWND window) {
  // Recorded before the window is stored, so an action attached to this call still finds the
  // previous registration.
  FakeHublet::Get().Record("SetNotifyWnd " + std::to_string(key));
  FakeHublet::Get().SetNotifyWindow(key, window);
}

HUBLET_API int FreeHublet() {
  FakeHublet::Get().Record("FreeHublet");
  return 1;
}

HUBLET_API int Login(const SdkLoginParam* param) {
  FakeHublet::Get().Record("Login");
  if (param) FakeHublet::Get().RecordExportLogin(*param);
  return 0;
}

HUBLET_API void Logout() { FakeHublet::Get().Record("Logout"); }

// This and the other pointer getters return objects that the fake owns, so callers must not delete
// them. They are not recorded, and the pointers hold until the next Reset.
HUBLET_API HubletCfg* GetConfigPtr() { return &FakeHublet::Get().config(); }
HUBLET_API HubletMain* GetMainPtr() { return &FakeHublet::Get().main(); }
HUBLET_API HubletLogin* GetLoginPtr() { return &FakeHublet::Get().login(); }
HUBLET_API HubletDevice* GetDevicePtr() { return &FakeHublet::Get().device(); }
HUBLET_API HubletQzSdk* GetQzSdkPtr() { return &FakeHublet::Get().qzsdk(); }
HUBLET_API HubletAVStream* GetStreamPtr() { return &FakeHublet::Get().stream(); }
HUBLET_API const char* GetHubletVersion() { return "fake"; }
HUBLET_API const char* GetHubletBuildId() { return "fake"; }

}  // extern "C"

int FakeMain::GetCheliuDevlistData(std::vector<SdkCheliuDeviceInfo>* out) {
  FakeHublet::Get().Record("HubletMain.GetCheliuDevlistData");
  if (out) *out = plateCameras;
  return static_cast<int>(plateCameras.size());
}

int FakeMain::GetCheliuPacklistData(const char* plateCameraId, std::vector<SdkCheliuParkingInfo>* out) {
  FakeHublet::Get().Record("HubletMain.GetCheliuPacklistData");
  if (!out) return 0;
  out->clear();
  for (const SdkCheliuParkingInfo& parking : parkings) {
    // A null camera id selects every parking. Otherwise the ids must be equal, and the order of
    // parkings is kept.
    if (!plateCameraId || vexbase::FieldText(parking.cardevice_id) == plateCameraId) out->push_back(parking);
  }
  return static_cast<int>(out->size());
}

int FakeMain::GetStoreTagList2(std::vector<SdkStoreTagInfo>* out) {
  FakeHublet::Get().Record("HubletMain.GetStoreTagList2");
  if (out) *out = storeTags;
  return 0;
}

int FakeMain::GetHumanStoreManagerData2(std::vector<SdkHumanStoreManager>* out) {
  FakeHublet::Get().Record("HubletMain.GetHumanStoreManagerData2");
  if (out) *out = managers2;
  return 0;
}

// Stores the latest list in updatedManagers, replacing the one before. GetHumanStoreManagerData2
// keeps answering from managers2, so an update is not visible there until a test copies it over.
int FakeMain::UpdateHumanStoreManager(const std::vector<SdkHumanStoreManager>* managers, int) {
  FakeHublet::Get().Record("HubletMain.UpdateHumanStoreManager");
  if (managers) updatedManagers = *managers;
  return 1;
}

int FakeDevice::GetStoresPosBind(const char* storeIds, int) {
  FakeHublet::Get().Record("HubletDevice.GetStoresPosBind");
  posBindRequests.emplace_back(storeIds ? storeIds : "");
  return 1;
}

int FakeDevice::GetPosMachineIds(int storeId, std::vector<std::pair<int, int>>* out, int) {
  FakeHublet::Get().Record("HubletDevice.GetPosMachineIds");
  const auto found = posBindings.find(storeId);
  // A store without bindings empties the caller's list. The return value is the size of that list,
  // or 0 when there is no list to fill.
  if (out) *out = found == posBindings.end() ? std::vector<std::pair<int, int>>() : found->second;
  return out ? static_cast<int>(out->size()) : 0;
}

bool FakeDevice::GetHumanAlarmTelList(std::map<std::string, int32_t>* out) {
  FakeHublet::Get().Record("HubletDevice.GetHumanAlarmTelList");
  if (out) *out = alarmTelephones;
  return true;
}

bool FakeDevice::GetHumanAlarmUserList(int key, std::vector<SdkUserInfo>* out) {
  FakeHublet::Get().Record("HubletDevice.GetHumanAlarmUserList");
  const auto found = alarmUsers.find(key);
  if (out) *out = found == alarmUsers.end() ? std::vector<SdkUserInfo>() : found->second;
  // The result says whether the key was preset, so an empty preset list still returns true. An
  // unknown key returns false and also empties out.
  return found != alarmUsers.end();
}

void FakeMain::GetGroupList(std::vector<GroupInfo>* out) {
  // Counts under listLock and does not go through Record, which would fail the test if called off
  // the GUI thread.
  std::lock_guard<std::mutex> hold(listLock);
  ++groupListCalls;
  if (out) *out = groups;
}

int FakeMain::TymbrBindList(const char* storeId, int key) {
  FakeHublet::Get().Record("HubletMain.TymbrBindList");
  tymbrBinds.emplace_back(storeId ? storeId : "", key);
  return 0;
}

// Hands out one queued batch per call. With two batches, the first flagged more, the calls return
// 1 with more set, then 1 with more clear, then 0 with an empty list. Like GetGroupList, it counts
// under the lock and bypasses Record.
int FakeDevice::GetChannelList(std::vector<SdkChannelInfo>* out, bool* more, bool) {
  std::lock_guard<std::mutex> hold(listLock);
  ++channelListCalls;
  if (more) *more = false;
  if (out) out->clear();
  if (channelBatches.empty()) return 0;
  ChannelBatch batch = std::move(channelBatches.front());
  channelBatches.pop_front();
  // Merges the batch into the map that the serial lookups read, with a later record replacing an
  // earlier one of the same serial. This has to come before the batch's channels are moved out
  // below.
  for (const SdkChannelInfo& channel : batch.channels) channels[vexbase::FieldText(channel.achSerial)] = channel;
  if (more) *more = batch.more;
  if (out) *out = std::move(batch.channels);
  return 1;
}

// Takes no lock of its own. Its callers hold listLock, and must go on holding it while they use
// the returned pointer, because GetChannelList may change the map.
const SdkChannelInfo* FakeDevice::FindBySn(const std::string& key) {
  auto held = channels.find(key);
  return held == channels.end() ? nullptr : &held->second;
}

int FakeDevice::GetDeviceInfoBySn(const char* key, SdkChannelInfo* out) {
  // Recorded before listLock is taken. Record may run a test's action, and one that calls back
  // into a locking method would otherwise block on the mutex this thread already holds.
  FakeHublet::Get().Record("HubletDevice.GetDeviceInfoBySn");
  std::lock_guard<std::mutex> hold(listLock);
  const SdkChannelInfo* found = FindBySn(key ? key : "");
  // An unknown serial falls back to the script and leaves out unwritten. A test can so force an
  // answer without queuing a channel.
  if (!found) return static_cast<int>(FakeHublet::Get().Scripted("HubletDevice.GetDeviceInfoBySn"));
  if (out) *out = *found;
  return 1;
}

int FakeDevice::IsDeviceOnlineBySn(const std::string& key) {
  FakeHublet::Get().Record("HubletDevice.IsDeviceOnlineBySn");
  std::lock_guard<std::mutex> hold(listLock);
  const SdkChannelInfo* found = FindBySn(key);
  if (!found) return static_cast<int>(FakeHublet::Get().Scripted("HubletDevice.IsDeviceOnlineBySn"));
  // Any non-zero status counts as online, so a status of 2 also gives 1. An unknown serial is
  // answered by the script above.
  return found->nChannelStatus != 0 ? 1 : 0;
}

// Tries three sources in turn: the preset windows, then channelStates, then the script. A window
// match copies the whole record and returns its state.
int FakeQzSdk::GetChannelPlayState(int storeId, int deviceAutoId, int channelId, PlayWndInfo* out) {
  FakeHublet::Get().Record("HubletQzSdk.GetChannelPlayState");
  for (const auto& [window, record] : playStates) {
    if (record.nStoreId == storeId && record.nDeviceAutoId == deviceAutoId && record.nChannelIndex == channelId) {
      if (out) *out = record;
      return record.emState;
    }
  }
  // This fallback is keyed by device alone and ignores store and channel. It returns 1 and fills
  // in just the state, leaving the rest of the caller's record as it was.
  auto found = channelStates.find(deviceAutoId);
  if (found == channelStates.end()) return static_cast<int>(FakeHublet::Get().Scripted("HubletQzSdk.GetChannelPlayState"));
  if (out) out->emState = static_cast<PlayWndState>(found->second);
  return 1;
}

int FakeQzSdk::GetGroupPlayState(const char* groupName, PlayWndInfo* out) {
  FakeHublet::Get().Record("HubletQzSdk.GetGroupPlayState");
  auto found = groupStates.find(groupName ? groupName : "");
  if (found == groupStates.end()) return static_cast<int>(FakeHublet::Get().Scripted("HubletQzSdk.GetGroupPlayState"));
  // Only the state is written, so the caller should initialise the other fields. A group without a
  // preset gets the scripted answer and no write at all.
  if (out) out->emState = static_cast<PlayWndState>(found->second);
  return 1;
}

// Adds the group to sentPollGroups, which ModifyPollGroup also uses, so the recorded name tells
// the two apart. pollGroups is not changed, so a test supplies the resulting list itself.
int FakeDevice::AddPollGroup(PollGroupInfo* group) {
  FakeHublet::Get().Record("HubletDevice.AddPollGroup");
  if (group) sentPollGroups.push_back(*group);
  return static_cast<int>(FakeHublet::Get().Scripted("HubletDevice.AddPollGroup"));
}

int FakeDevice::ModifyPollGroup(const PollGroupInfo* group) {
  FakeHublet::Get().Record("HubletDevice.ModifyPollGroup");
  if (group) sentPollGroups.push_back(*group);
  return static_cast<int>(FakeHublet::Get().Scripted("HubletDevice.ModifyPollGroup"));
}

int FakeDevice::OrderPollGroup(const char* order) {
  FakeHublet::Get().Record("HubletDevice.OrderPollGroup");
  pollOrders.emplace_back(order ? order : "");
  return static_cast<int>(FakeHublet::Get().Scripted("HubletDevice.OrderPollGroup"));
}

// The order lists old positions: groups A, B, C with 2, 0, 1 become C, A, B. The new list is built
// aside, so a wrong length or a position out of range returns 0 with pollGroups unchanged.
int FakeDevice::ReorderPollGroups(const std::vector<int>* order) {
  FakeHublet::Get().Record("HubletDevice.ReorderPollGroups");
  if (!order || order->size() != pollGroups.size()) return 0;
  std::vector<PollGroupInfo> reordered;
  for (int at : *order) {
    if (at < 0 || static_cast<size_t>(at) >= pollGroups.size()) return 0;
    reordered.push_back(pollGroups[static_cast<size_t>(at)]);
  }
  pollGroups = std::move(reordered);
  return 1;
}

int FakeDevice::SharePollGroup(const char* groupIds, const char* userIds) {
  FakeHublet::Get().Record("HubletDevice.SharePollGroup");
  pollShares.emplace_back(groupIds ? groupIds : "", userIds ? userIds : "");
  return static_cast<int>(FakeHublet::Get().Scripted("HubletDevice.SharePollGroup"));
}

// Users are preset by the second argument alone. The count is returned even when out is null, and
// an unknown key leaves out untouched, unlike GetHumanAlarmUserList, which clears it.
int FakeLogin::GetUserListByRole(int, int b, std::vector<SdkUserInfo>* out) {
  FakeHublet::Get().Record("HubletLogin.GetUserListByRole");
  const auto found = roleUsers.find(b);
  if (out && found != roleUsers.end()) *out = found->second;
  return found == roleUsers.end() ? 0 : static_cast<int>(found->second.size());
}

int FakeLogin::GetUserList(int a, int b) {
  FakeHublet::Get().Record("HubletLogin.GetUserList");
  userListRequests.emplace_back(a, b);
  return static_cast<int>(FakeHublet::Get().Scripted("HubletLogin.GetUserList"));
}

int FakeDevice::SetPollConfig(const SdkPollConfigInfo* config) {
  FakeHublet::Get().Record("HubletDevice.SetPollConfig");
  if (config) pollConfigs.push_back(*config);
  return static_cast<int>(FakeHublet::Get().Scripted("HubletDevice.SetPollConfig"));
}

void FakeConfig::SetPollType(int type) {
  FakeHublet::Get().Record("HubletCfg.SetPollType");
  pollType = type;
}

// Returns the live preset list. The add, modify and delete calls below log their requests
// elsewhere and do not alter it.
std::vector<SdkCustomChannelInfo>* FakeDevice::GetCustomChannelList() {
  FakeHublet::Get().Record("HubletDevice.GetCustomChannelList");
  return &customChannels;
}

int FakeDevice::AddCustomChannel(const SdkCustomChannelInfo* list) {
  FakeHublet::Get().Record("HubletDevice.AddCustomChannel");
  if (list) addedCustomChannels.push_back(*list);
  return static_cast<int>(FakeHublet::Get().Scripted("HubletDevice.AddCustomChannel"));
}

int FakeDevice::ModifyCustomChannel(const SdkCustomChannelInfo* list) {
  FakeHublet::Get().Record("HubletDevice.ModifyCustomChannel");
  if (list) modifiedCustomChannels.push_back(*list);
  return static_cast<int>(FakeHublet::Get().Scripted("HubletDevice.ModifyCustomChannel"));
}

int FakeDevice::DeleteCustomChannel(const char* name) {
  FakeHublet::Get().Record("HubletDevice.DeleteCustomChannel");
  deletedCustomChannels.emplace_back(name ? name : "");
  return static_cast<int>(FakeHublet::Get().Scripted("HubletDevice.DeleteCustomChannel"));
}

void FakeMain::GetHotAreaData(const char* sn, std::vector<SdkHotAreaItem>* out) {
  FakeHublet::Get().Record("HubletMain.GetHotAreaData");
  if (!out) return;
  out->clear();
  for (const SdkHotAreaItem& area : hotAreas) {
    // The compare stops at the field size, so a serial that fills the field without a terminator
    // still matches. A null serial gives an empty list.
    if (sn && std::strncmp(area.sn, sn, sizeof(area.sn)) == 0) out->push_back(area);
  }
}

void FakeMain::GetHotPicData(const char* sn, SdkHotBkInfo* out) {
  FakeHublet::Get().Record("HubletMain.GetHotPicData");
  if (!out) return;
  *out = SdkHotBkInfo{};
  for (const SdkHotBkInfo& picture : hotPictures) {
    // The scan goes on after a match, so the last picture stored for a serial wins. Without a
    // match the caller keeps the blank record set above.
    if (sn && std::strncmp(picture.sn, sn, sizeof(picture.sn)) == 0) *out = picture;
  }
}

int FakeMain::GetTymbrAudioData(const char* queryKey, uint32_t from, uint32_t to,
                                std::vector<SdkTymbrAudioItem>* out) {
  if (!out) return 0;
  out->clear();
  const auto found = tymbrAudios.find(queryKey ? queryKey : "");
  if (found == tymbrAudios.end()) return 0;
  for (const SdkTymbrAudioItem& clip : found->second) {
    const uint32_t start = static_cast<uint32_t>(clip.start_time), end = static_cast<uint32_t>(clip.end_time);
    // Keeps clips that overlap the range from..to, where touching ends do not count. For 100 to
    // 200, a clip of 50 to 100 is dropped (100 < 100 fails) and one of 150 to 250 is kept (150 <
    // 200). A clip of zero length never passes.
    if (std::max(from, start) < std::min(end, to)) out->push_back(clip);
  }
  // Callers get the clips in order of start time however the test stored them. The stable sort
  // keeps clips with equal starts in their stored order.
  std::stable_sort(out->begin(), out->end(),
                   [](const SdkTymbrAudioItem& a, const SdkTymbrAudioItem& b) { return a.start_time < b.start_time; });
  return static_cast<int>(out->size());
}

int FakeMain::GetCashStoreData(SdkCashPageInfo* paging, std::vector<SdkCashStoreAnalysisItem>* out) {
  FakeHublet::Get().Record("HubletMain.GetCashStoreData");
  // Whatever paging the caller sent is overwritten with fixed values and the number of stores. The
  // complete list then goes out, without being cut to a page.
  if (paging) *paging = SdkCashPageInfo{1, 20, static_cast<int32_t>(cashStores.size()), 1};
  if (out) *out = cashStores;
  return static_cast<int>(cashStores.size());
}

void FakeLogin::GetPlayerRecords(std::vector<Player_Record>* out) {
  fakehub::RecordCall("HubletLogin.GetPlayerRecords");
  if (out) *out = playerRecords;
}

int FakeLogin::ClearPlayerRecords() {
  fakehub::RecordCall("HubletLogin.ClearPlayerRecords");
  // This really empties the preset, so a later GetPlayerRecords returns no records until a test
  // adds new ones.
  playerRecords.clear();
  return 0;
}

int FakeDevice::GetDeviceInfo(int storeId, int deviceAutoId, int channelId, SdkChannelInfo* out) {
  FakeHublet::Get().Record("HubletDevice.GetDeviceInfo");
  std::lock_guard<std::mutex> hold(listLock);
  // The map is keyed by serial, so finding a channel by store, device and channel id needs a scan.
  // All three must match, and a miss falls back to the script.
  for (const auto& [serial, record] : channels) {
    if (record.nStoreId != storeId || record.nDeviceAutoId != deviceAutoId || record.nChannelId != channelId) continue;
    if (out) *out = record;
    return 1;
  }
  return static_cast<int>(FakeHublet::Get().Scripted("HubletDevice.GetDeviceInfo"));
}

int FakeQzSdk::StartPlayWindow(const char* deviceSn, HWND window, int mode, int timeLow, int timeHigh) {
  FakeHublet::Get().Record("HubletQzSdk.StartPlayWindow");
  // Joins the two halves into one 64-bit time: high 1 and low 5 give 4294967301. The low half goes
  // through uint32_t so that a negative int is not sign-extended over the high half; low -1 with
  // high 0 gives 4294967295.
  const int64_t time = (static_cast<int64_t>(timeHigh) << 32) | static_cast<uint32_t>(timeLow);
  startedPlays.push_back({deviceSn ? deviceSn : "", window, mode, time});
  return static_cast<int>(FakeHublet::Get().Scripted("HubletQzSdk.StartPlayWindow"));
}

int FakeDevice::GetEventTempleItem(int templateId, int id, EventTempleItem* out) {
  fakehub::RecordCall("HubletDevice.GetEventTempleItem " + std::to_string(templateId) + " " + std::to_string(id));
  if (!out) return 0;
  std::memset(out, 0, sizeof(*out));
  // Searched from the back, so a template item added later overrides an earlier one with the same
  // ids. Without a match the caller gets the zeroed record, and the return value is 0 in both
  // cases.
  for (auto item = templateItems.rbegin(); item != templateItems.rend(); ++item) {
    if (item->nTemplateId != templateId || item->nId != id) continue;
    *out = *item;
    break;
  }
  return 0;
}

int FakeQzSdk::CreateReportEvent(const SdkReportEventInfo* event) {
  fakehub::RecordCall("HubletQzSdk.CreateReportEvent");
  if (event) reportEvents.push_back(*event);
  return 0;
}

int FakeQzSdk::GetAlarmPlayCount() {
  fakehub::RecordCall("HubletQzSdk.GetAlarmPlayCount");
  return static_cast<int>(fakehub::ScriptedValue("HubletQzSdk.GetAlarmPlayCount"));
}

int FakeQzSdk::ClearAlarmPlayList() {
  fakehub::RecordCall("HubletQzSdk.ClearAlarmPlayList");
  return 0;
}

int FakeQzSdk::StartAlartPlayer(HWND window) {
  fakehub::RecordCall("HubletQzSdk.StartAlartPlayer");
  alarmStarts.push_back(window);
  return 0;
}

// --- the playback page's record queries, seeks and speed changes

namespace {

// Common path of the playback calls: record the name, keep the arguments in replayCalls, return
// the scripted value for that name. What first and second hold depends on the operation, for
// example start and end for QueryLocalHistory, but speed and full rate for PlaybackControl.
int RecordReplayCall(const char* op, const std::string& key, HWND window, int64_t first, int64_t second) {
  fakehub::RecordCall(std::string("HubletQzSdk.") + op);
  FakeHublet::Get().qzsdk().replayCalls.push_back(FakeQzSdk::ReplayCall{op, key, window, first, second});
  return static_cast<int>(FakeHublet::Get().Scripted(std::string("HubletQzSdk.") + op));
}

}  // namespace

int FakeQzSdk::GetCloudStorageContent(const std::string& key, int window, int t, int span) {
  // The window arrives as an int and is widened through uint32_t, so a handle value with its top
  // bit set is not sign-extended.
  return RecordReplayCall("GetCloudStorageContent", key, VexHandleFromValue(static_cast<uint32_t>(window)), t, span);
}

int FakeQzSdk::QueryLocalHistory(const std::string& key, int start, int end) {
  return RecordReplayCall("QueryLocalHistory", key, nullptr, start, end);
}

int FakeQzSdk::SeekAndPlayInSource(const std::string& key, HWND window, int64_t time, int source, int) {
  return RecordReplayCall("SeekAndPlayInSource", key, window, time, source);
}

int FakeQzSdk::GetDeviceToken(const char* deviceSn, void*, bool useCache, void* lParam) {
  // Here first is the cache flag and second is the caller's lParam as a number, which lets a test
  // pass the same value back when it plays the answer.
  return RecordReplayCall("GetDeviceToken", deviceSn ? deviceSn : "", nullptr, useCache ? 1 : 0,
                          reinterpret_cast<intptr_t>(lParam));
}

int FakeQzSdk::PlaybackControl(HWND window, int speed, bool fullRate) {
  return RecordReplayCall("PlaybackControl", "", window, speed, fullRate ? 1 : 0);
}

int FakeQzSdk::StopPlayerWindow(HWND window, int timeout) {
  return RecordReplayCall("StopPlayerWindow", "", window, timeout, 0);
}

int FakeQzSdk::SetMuteSpeaker(HWND window, bool mute) {
  return RecordReplayCall("SetMuteSpeaker", "", window, mute ? 1 : 0, 0);
}

int FakeQzSdk::ClearRecordSegments(std::string key) { return RecordReplayCall("ClearRecordSegments", key, nullptr, 0, 0); }

// The clip is copied into audioPlays before the call is recorded, so an action attached to the
// call already finds it there. AppendAudioPlay adds to the same list, which thus shows the play
// order across both.
int FakeQzSdk::StartAudioWindow(const char* key, HWND window, int64_t time, int mode, const SdkAudioListItem* clip) {
  if (clip) audioPlays.emplace_back(window, *clip);
  return RecordReplayCall("StartAudioWindow", key ? key : "", window, time, mode);
}

int FakeQzSdk::AppendAudioPlay(HWND window, const SdkAudioListItem* clip) {
  if (clip) audioPlays.emplace_back(window, *clip);
  return RecordReplayCall("AppendAudioPlay", "", window, 0, 0);
}

// Filters by the bare operation name, such as "PlaybackControl", without the "HubletQzSdk." prefix
// that recorded calls carry. The calls come back as copies in the order they were made.
std::vector<FakeQzSdk::ReplayCall> FakeQzSdk::ReplayCallsOf(const std::string& op) const {
  std::vector<ReplayCall> calls;
  for (const ReplayCall& call : replayCalls) {
    if (call.op == op) calls.push_back(call);
  }
  return calls;
}

// Notes the query and returns the scripted value. The clips are read separately through
// GetTymbrAudioData, so a test has to fill tymbrAudios itself.
int FakeMain::TymbrAudioList(const SdkTymbrAudioListParam* query) {
  fakehub::RecordCall("HubletMain.TymbrAudioList");
  if (query) tymbrQueries.push_back(*query);
  return static_cast<int>(FakeHublet::Get().Scripted("HubletMain.TymbrAudioList"));
}

// Needs category and local id to match together. It reads cachedMessages, while FindMsg2 has its
// own cache, so a message preset for one is not found by the other.
int FakeMain::FindMsg(int category, int localId, SdkMsgInfo* out) {
  fakehub::RecordCall("HubletMain.FindMsg");
  auto found = cachedMessages.find({category, localId});
  if (found == cachedMessages.end()) return 0;
  if (out) *out = found->second;
  return 1;
}
