/*
 * Owns the library table and the registry of elements, and stands between the media libraries and
 * the facade. Starts come in through the two NativeElementGenerator overloads, which make an
 * element for a new key or complete the one already there. Notices go the other way: network
 * callbacks carry a network key that is converted first, while source and player callbacks carry
 * the address of the element's own key. Each is passed to owner_ and dropped while that is null.
 * SetLocalPath has to succeed before a device element can get its camera, because it creates the
 * network instance.
 */
#include "CNativeElementWrapper.h"

#include <cstring>

#include "mediakit/vex_log.h"

namespace qznative {

using VEX_Common_Player::vex_AutoMutex;

namespace {
constexpr int32_t kSourceErrorState = 400;
constexpr size_t kPathBytes = 512;
constexpr size_t kUserNameBytes = 256;
}  // namespace

CNativeElementWrapper::CNativeElementWrapper() {
  loaded_ = LoadMediaLibraries(&table_);
  if (loaded_) table_.playerCallback = this;
}

// The elements are destroyed first because their destructors call functions of the libraries freed
// next.
CNativeElementWrapper::~CNativeElementWrapper() {
  registry_.Clear();
  FreeMediaLibraries(&table_);
}

// Creates the network instance once. A later call still updates the stored path and the player
// name, but an existing instance is kept; after a failed creation the pointer is null again, so
// the next call retries.
void CNativeElementWrapper::SetLocalPath(const char* localPath, const char* reportDomain) {
  if (!localPath) return;
  // Texts that do not fit the library's buffers are refused, not cut.
  if (std::strlen(localPath) >= kPathBytes) {
    VEX_ERROR("SetLocalPath local path of %zu bytes is too long", std::strlen(localPath));
    return;
  }
  localPath_ = localPath;
  // Clearing the buffer and copying one byte less than its size keeps the name terminated, even
  // when the path is longer than the buffer and gets cut.
  std::memset(table_.playerName, 0, sizeof table_.playerName);
  std::strncpy(table_.playerName, localPath, sizeof table_.playerName - 1);
  if (reportDomain && std::strlen(reportDomain) < kPathBytes) reportDomain_ = reportDomain;
  if (!table_.createQZNetworkInstance || table_.network) return;
  const qzabi::NetworkInitParam param{localPath_.c_str(), reportDomain_.c_str(), this, this, this};
  if (!table_.createQZNetworkInstance(&param, &table_.network)) {
    table_.network = nullptr;
    VEX_ERROR("failed to create QZ net instance!");
  }
}

// The limit counts the terminator, so 255 bytes pass and 256 are refused. The lock is the one the
// device start holds while it reads userName_. An element that already has a name keeps it.
void CNativeElementWrapper::SetUserName(const char* name) {
  if (!name) return;
  if (std::strlen(name) >= kUserNameBytes) {
    VEX_ERROR("setUserName name of %zu bytes is too long", std::strlen(name));
    return;
  }
  vex_AutoMutex guard(&registry_.Lock());
  userName_ = name;
}

void CNativeElementWrapper::NativeElementGenerator(HWND window, const DeviceChannel& dc, const char* token) {
  // Held from the lookup to the insert, so two starts of one key cannot both find nothing and make
  // two elements.
  vex_AutoMutex guard(&registry_.Lock());
  ElementRegistry::Ref element = registry_.Find(dc);
  if (!element) {
    VEX_INFO("NativeElementGenerator new element create");
    registry_.Insert(std::make_unique<CNativeElement>(&table_, dc, userName_.c_str(), token, window));
    return;
  }
  VEX_INFO("NativeElementGenerator dc is already existed");
  element->AdoptUserName(userName_.c_str());
  element->AdoptToken(token);
  element->TakeWindow(window);
  // A repeated start needs both a user name and a token before it makes objects. What already
  // exists is kept, so this fills in only what an earlier start could not make.
  if (element->HasLoginTexts()) {
    element->CreateDeviceObjects();
  } else {
    VEX_INFO("NativeElementGenerator login data or token still null");
  }
}

void CNativeElementWrapper::NativeElementGenerator(const DeviceChannel& dc, const std::string& url, HWND window) {
  vex_AutoMutex guard(&registry_.Lock());
  ElementRegistry::Ref element = registry_.Find(dc);
  if (!element) {
    VEX_INFO("NativeElementGenerator new link element create");
    // Set before the element is made, because its constructor already opens the source with this
    // callback.
    table_.sourceCallback = this;
    registry_.Insert(std::make_unique<CNativeElement>(&table_, dc, url, window));
    return;
  }
  VEX_INFO("NativeElementGenerator link is already existed");
  element->TakeWindow(window);
  // An existing element keeps the address it was made with, and url is not used here. The source
  // comes before the player, which cannot be made without one.
  element->CreateMediaSouce();
  element->CreateMediaPlayer();
}

// The shared lookup for operations: a null channel and an unknown key both log the operation's
// name and give an empty reference, which the caller has to test.
ElementRegistry::Ref CNativeElementWrapper::Element(const DeviceChannel* dc, const char* operation) {
  if (!dc) {
    VEX_ERROR("%s no channel given", operation);
    return {};
  }
  ElementRegistry::Ref element = registry_.Find(*dc);
  if (!element) VEX_ERROR("%s can't find relative element", operation);
  return element;
}

bool CNativeElementWrapper::NativeElementClear(const DeviceChannel& dc) {
  if (registry_.Remove(dc)) return true;
  VEX_ERROR("NativeElementClear can't find relative element");
  return false;
}

void CNativeElementWrapper::OnPlaystateChange(qzabi::DeviceChannel* channel, int32_t code, const char* message) {
  // The converted key lives on this stack frame, so the owner may use the pointer only during the
  // call.
  const DeviceChannel dc = FromNetworkKey(channel);
  if (owner_) owner_->OnNet_PlaystateChange(&dc, code, message);
}

void CNativeElementWrapper::OnUserDataNotify(qzabi::DeviceChannel* channel, const void* data, int32_t length) {
  const DeviceChannel dc = FromNetworkKey(channel);
  if (owner_) owner_->OnNet_UserDataNotify(&dc, data, length);
}

void CNativeElementWrapper::OnNvrHistoryList(qzabi::DeviceChannel* channel, int32_t flags, const RecordList* list) {
  const DeviceChannel dc = FromNetworkKey(channel);
  if (owner_) owner_->OnNet_NvrHistoryList(&dc, flags, list);
}

void CNativeElementWrapper::OnReportData(int32_t kind, const std::string* text) {
  if (owner_) owner_->PushReportData(kind, text);
}

void CNativeElementWrapper::OnSourceStatus(void* user, int32_t kind, const char* text) {
  // Only a fatal status goes on, reported as play state 400 with the source's text; other kinds
  // are dropped.
  if (kind != VMS_STATUS_FATAL || !owner_ || !user) return;
  owner_->OnNet_PlaystateChange(static_cast<const DeviceChannel*>(user), kSourceErrorState, text);
}

// A source's report is a report text by contract; no source sends one.
void CNativeElementWrapper::OnReportData(void* /*user*/, void* report) {
  if (owner_ && report) owner_->PushReportData(0, static_cast<const std::string*>(report));
}

void CNativeElementWrapper::OnRecordRanges(void* user, int32_t count, const int32_t* ranges) {
  // A count of 0 is accepted even with null ranges and reports an empty list, so the owner still
  // gets an answer.
  if (!owner_ || !user || count < 0 || (count > 0 && !ranges)) return;
  QZRecordList list;
  list.reserve(static_cast<size_t>(count));
  // count is the number of pairs, not of values: with count 2, the values 10, 20, 30, 40 become
  // (10, 20) and (30, 40).
  for (int32_t i = 0; i < count; ++i) list.emplace_back(ranges[2 * i], ranges[2 * i + 1]);
  owner_->OnNet_NvrHistoryList(static_cast<const DeviceChannel*>(user), 0, &list);
}

void CNativeElementWrapper::OnPlayerNotify(void* user, int32_t code, const char* text) {
  VEX_INFO("CNativeElementWrapper::OnPlayerNotify status_code = %d", code);
  if (owner_ && user) owner_->OnPlayer_PlaystateChange(static_cast<const DeviceChannel*>(user), code, text);
}

}  // namespace qznative
