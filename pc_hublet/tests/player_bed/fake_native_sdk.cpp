/*
 * Replaces the native player SDK with one that plays nothing, writes down each call as text and
 * answers with success unless a test scripts otherwise. SDK methods go through Log, which stores
 * the call and looks up the scripted answer; several also keep their arguments or change the table
 * of playing elements that tests read back. One mutex guards all of this state. Log takes it
 * itself, so the methods call Log outside their own locked sections. The provider registers itself
 * on construction and hands out these instances, which it keeps owning.
 */
#include "player_bed/fake_native_sdk.h"

#include "QZMediaPlayer.h"

#include <cstring>
#include <memory>
#include <thread>

namespace playerbed {

// Serial "sn", channel 1 and upload rate 0 give "sn/1/0". The same text ends a logged call and
// serves as the key of the stored volumes, so a change of format affects both.
std::string FakeNativeSdk::KeyText(const DeviceChannel& key) {
  return key.serial + "/" + std::to_string(key.channel) + "/" + std::to_string(key.upload_rate);
}

// Scripts are looked up by the operation alone, without the device, so one script covers every
// channel. An operation without a script succeeds.
bool FakeNativeSdk::Log(const std::string& op, const DeviceChannel* dc) {
  std::lock_guard hold(mutex_);
  calls_.push_back(dc ? op + " " + KeyText(*dc) : op);
  const auto scripted = scripted_.find(op);
  return scripted == scripted_.end() || scripted->second;
}

bool FakeNativeSdk::openLink(const DeviceChannel* dc, const std::string*, HWND, const PlayOption*) {
  // The call is logged and its result fixed on entry, before any hold, so a script changed while
  // the link is held does not alter its answer.
  const bool result = Log("openLink", dc);
  std::unique_lock hold(mutex_);
  if (!holdOpenLinks_) return result;
  ++heldOpenLinks_;
  // The wait gives up the mutex, so other calls and LetOpenLinksGo can run meanwhile. The
  // condition is checked again on each wake-up, which covers spurious ones.
  openLinksLetGo_.wait(hold, [&] { return !holdOpenLinks_; });
  --heldOpenLinks_;
  calls_.push_back("openLink ends");
  return result;
}

void FakeNativeSdk::HoldOpenLinks() {
  std::lock_guard hold(mutex_);
  holdOpenLinks_ = true;
}

void FakeNativeSdk::LetOpenLinksGo() {
  {
    std::lock_guard hold(mutex_);
    holdOpenLinks_ = false;
  }
  // Several links may be held at once, so all of them are woken.
  openLinksLetGo_.notify_all();
}

bool FakeNativeSdk::AnOpenLinkIsHeld() {
  std::lock_guard hold(mutex_);
  // Tests the number of waiting calls and not the hold flag, so true means that a call has really
  // reached the hold.
  return heldOpenLinks_ > 0;
}

std::vector<std::string> FakeNativeSdk::Calls() {
  std::lock_guard hold(mutex_);
  // Returns a copy, so a caller can walk the list while other threads go on logging.
  return calls_;
}

void FakeNativeSdk::ClearCalls() {
  std::lock_guard hold(mutex_);
  calls_.clear();
}

std::vector<std::string> FakeNativeSdk::CallsOf(const std::string& op) {
  std::vector<std::string> matching;
  for (const std::string& call : Calls()) {
    // The space after the name keeps longer names out, but "openLink" matches both "openLink
    // sn/1/0" and "openLink ends", so a link that was held counts twice. Likewise "setCallback"
    // also finds "setCallback null".
    if (call == op || call.rfind(op + " ", 0) == 0) matching.push_back(call);
  }
  return matching;
}

void FakeNativeSdk::Script(const std::string& op, bool result) {
  std::lock_guard hold(mutex_);
  scripted_[op] = result;
}

void FakeNativeSdk::PutElement(const DeviceChannel& key, const FakeElement& element) {
  std::lock_guard hold(mutex_);
  elements_[key] = element;
}

bool FakeNativeSdk::HasElement(const DeviceChannel& key) {
  std::lock_guard hold(mutex_);
  return elements_.count(key) != 0;
}

FakeElement FakeNativeSdk::Element(const DeviceChannel& key) {
  std::lock_guard hold(mutex_);
  const auto found = elements_.find(key);
  // A missing element reads as a default one; HasElement tells the two apart.
  return found == elements_.end() ? FakeElement{} : found->second;
}

IQZNativeSDKCallback* FakeNativeSdk::Callback() {
  std::lock_guard hold(mutex_);
  return callback_;
}

bool FakeNativeSdk::queryNvrHistory(const DeviceChannel* dc, uint32_t from, uint32_t to) {
  {
    std::lock_guard hold(mutex_);
    // The span is stored before the call is logged, so a test that has seen the call in the log
    // can already read its arguments.
    historySpan_ = {from, to};
  }
  return Log("queryNvrHistory", dc);
}

bool FakeNativeSdk::transferUserData(const DeviceChannel* dc, const void* data, int32_t length) {
  {
    std::lock_guard hold(mutex_);
    const char* text = static_cast<const char*>(data);
    // The text ends at the first null byte or at length, whichever comes first, while the length
    // is kept as passed. The bytes "ab" and a null with length 3 give "ab" and 3.
    userData_ = {text && length > 0 ? std::string(text, strnlen(text, static_cast<size_t>(length))) : std::string(),
                 length};
  }
  return Log("transferUserData", dc);
}

std::pair<std::string, int32_t> FakeNativeSdk::LastUserData() {
  std::lock_guard hold(mutex_);
  return userData_;
}

bool FakeNativeSdk::setAudioVolume(const DeviceChannel* dc, int32_t volume) {
  if (dc) {
    std::lock_guard hold(mutex_);
    volumes_[KeyText(*dc)] = volume;
  }
  return Log("setAudioVolume", dc);
}

int32_t FakeNativeSdk::VolumeOf(const DeviceChannel& key) {
  std::lock_guard hold(mutex_);
  const auto found = volumes_.find(KeyText(key));
  // -1 means that no volume was ever set, which 0 could not express because it is a possible
  // volume.
  return found == volumes_.end() ? -1 : found->second;
}

std::pair<uint32_t, uint32_t> FakeNativeSdk::LastHistorySpan() {
  std::lock_guard hold(mutex_);
  return historySpan_;
}

void FakeNativeSdk::FireFromForeignThread(const std::function<void(IQZNativeSDKCallback&)>& fire) {
  IQZNativeSDKCallback* callback = Callback();
  if (!callback) return;
  // Callback() has released the mutex by now, so the callback may call back into this object. The
  // join makes the effects visible on return, but a callback that waits for the calling thread
  // would hang both.
  std::thread foreign([&] { fire(*callback); });
  foreign.join();
}

const char* FakeNativeSdk::getVersion() {
  Log("getVersion", nullptr);
  return "fake-native 1.0";
}

void FakeNativeSdk::setReportInfo(const QZReportInfo* info) {
  Log("setReportInfo", nullptr);
  std::lock_guard hold(mutex_);
  // A null pointer is logged but leaves the earlier information in place.
  if (info) reportInfo_ = *info;
}

void FakeNativeSdk::setCallback(IQZNativeSDKCallback* callback) {
  // Clearing is logged under its own name, so a test can tell it from setting. Once cleared,
  // FireFromForeignThread does nothing.
  Log(callback ? "setCallback" : "setCallback null", nullptr);
  std::lock_guard hold(mutex_);
  callback_ = callback;
}

FakeNativeSdk::ShotRequest FakeNativeSdk::LastShot() {
  std::lock_guard hold(mutex_);
  return shot_;
}

std::string FakeNativeSdk::LastRecordPath() {
  std::lock_guard hold(mutex_);
  return recordPath_;
}

std::string FakeNativeSdk::LastSpoken() {
  std::lock_guard hold(mutex_);
  return spoken_;
}

bool FakeNativeSdk::getScreenShot(const DeviceChannel* dc, VmpScreenshot* request) {
  if (request) {
    std::lock_guard hold(mutex_);
    // Null strings in the request are kept as empty ones. A null request is only logged and leaves
    // the last shot as it was.
    shot_ = {request->filePath ? request->filePath : "", request->fontFile ? request->fontFile : "",
             request->text ? request->text : ""};
  }
  return Log("getScreenShot", dc);
}

bool FakeNativeSdk::startRecord(const DeviceChannel* dc, const char* targetPath) {
  {
    std::lock_guard hold(mutex_);
    recordPath_ = targetPath ? targetPath : "";
  }
  return Log("startRecord", dc);
}

bool FakeNativeSdk::speak(const DeviceChannel* dc, const void* data, int32_t length) {
  {
    std::lock_guard hold(mutex_);
    // Takes exactly length bytes, null bytes included, unlike transferUserData; a negative length
    // stores nothing.
    spoken_.assign(static_cast<const char*>(data), length > 0 ? static_cast<size_t>(length) : 0);
  }
  return Log("speak", dc);
}

void FakeNativeSdk::setLocalPath(const char* localPath, const char* reportDomain) {
  // The arguments become part of the operation's text, so CallsOf("setLocalPath") still finds the
  // call by its beginning.
  Log(std::string("setLocalPath ") + (localPath ? localPath : "") + " " + (reportDomain ? reportDomain : ""),
      nullptr);
}

bool FakeNativeSdk::startPlay(const DeviceChannel* dc, const char* token, HWND window, const PlayOption*) {
  // A start scripted to fail, or one without a channel, creates no element.
  if (!Log("startPlay", dc) || !dc) return false;
  std::lock_guard hold(mutex_);
  // Reuses an element that is already there, so a playing time or statistic set through PutElement
  // survives the start; only token and window are replaced.
  FakeElement& element = elements_[*dc];
  element.token = token ? token : "";
  element.window = window;
  return true;
}

bool FakeNativeSdk::stopPlay(const DeviceChannel* dc) {
  const bool result = Log("stopPlay", dc);
  std::lock_guard hold(mutex_);
  // The element is erased before the scripted result is looked at, so a stop scripted to fail
  // still removes it. True needs both an existing element and a result that is not scripted false.
  return dc && elements_.erase(*dc) != 0 && result;
}

IQZMediaPlayer* FakeNativeSdk::getMediaPlayer(const DeviceChannel* dc) {
  Log("getMediaPlayer", dc);
  // There is no player behind the fake, so callers get null whatever the script says.
  return nullptr;
}

int32_t FakeNativeSdk::getPlayingTime(const DeviceChannel* dc) {
  Log("getPlayingTime", dc);
  std::lock_guard hold(mutex_);
  // A null channel is treated like an unknown one, and both read as 0.
  const auto found = dc ? elements_.find(*dc) : elements_.end();
  return found == elements_.end() ? 0 : found->second.playingMs;
}

int64_t FakeNativeSdk::getStreamStatistic(const DeviceChannel* dc) {
  Log("getStreamStatistic", dc);
  std::lock_guard hold(mutex_);
  const auto found = dc ? elements_.find(*dc) : elements_.end();
  return found == elements_.end() ? 0 : found->second.statistic;
}

void FakeNativeSdk::enableRefClock(const DeviceChannel* dc) {
  Log("enableRefClock", dc);
  std::lock_guard hold(mutex_);
  // Only looks the element up, so switching the clock on for a channel that is not playing creates
  // nothing.
  if (const auto found = dc ? elements_.find(*dc) : elements_.end(); found != elements_.end())
    found->second.refClockOn = true;
}

void FakeNativeSdk::disableRefClock(const DeviceChannel* dc) {
  Log("disableRefClock", dc);
  std::lock_guard hold(mutex_);
  if (const auto found = dc ? elements_.find(*dc) : elements_.end(); found != elements_.end())
    found->second.refClockOn = false;
}

// Registers this very object, so it has to live as long as instances are created or destroyed
// through it; the destructor takes the registration back.
FakeNativeProvider::FakeNativeProvider() { SetNativeSdkProvider(this); }

FakeNativeProvider::~FakeNativeProvider() { SetNativeSdkProvider(nullptr); }

bool FakeNativeProvider::Create(IQZNativeSDK** out) {
  // Ownership stays here and the caller gets a plain pointer.
  made_.push_back(std::make_unique<FakeNativeSdk>());
  *out = made_.back().get();
  return true;
}

void FakeNativeProvider::Destroy(IQZNativeSDK** inout) {
  // Only counts and clears the caller's pointer. The instance lives on in made_, so a test can
  // still read its calls afterwards.
  ++destroyed_;
  *inout = nullptr;
}

}  // namespace playerbed
