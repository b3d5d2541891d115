/*
 * Sets netlet up against a local media server and gives tests the steps of a download: build a
 * record, start it with a URL, and poll its listed state. Notifications come through a plain
 * function pointer that carries no fixture, so they are kept in a file-wide list, which Seen
 * filters by id under the same lock the callback takes. That list outlives a test, so SetUp
 * empties it before the callback is set.
 */
#include "url_fixture.h"

#include <cstring>
#include <mutex>

#include "net_text.h"

namespace netlet::testing {
namespace {

std::mutex g_urlNotificationLock;
std::vector<UrlNotification> g_urlNotifications;

void KeepUrlNotification(int32_t id, void* data, void*, int32_t dataSize, int32_t) {
  UrlNotification seen{id, {}};
  // The size is the only sign that the data is a record. It is copied here, so the list holds no
  // pointer into the sender's memory.
  if (dataSize == sizeof(DownloadRecord)) std::memcpy(&seen.record, data, sizeof seen.record);
  std::lock_guard<std::mutex> guard(g_urlNotificationLock);
  g_urlNotifications.push_back(seen);
}

}  // namespace

void UrlDownloadFixture::SetUp() {
  {
    std::lock_guard<std::mutex> guard(g_urlNotificationLock);
    g_urlNotifications.clear();
  }
  clock_->SetAutoAdvance(true);
  ASSERT_TRUE(server_.Start());
  Net_SetNotify(&KeepUrlNotification);
  Net_SetUserDirPath(userDir_.path().c_str(), false);
}

void UrlDownloadFixture::TearDown() {
  // netlet ends first, while the server it reads from is still up.
  Net_Free();
  Net_SetNotify(nullptr);
  server_.Stop();
}

DownloadRecord UrlDownloadFixture::Record(const std::string& name, uint32_t queryKind, int seconds) {
  DownloadRecord record = FreshDownloadRecord();
  record.emRecordState = kRecordWaiting;
  record.key.emType = 2;
  CopyText(record.key.achDeviceSn, "VXT0000009");
  record.key.dwAutoID = 7009;
  record.key.dwChannel = 1;
  record.key.dwQueryKind = queryKind;
  // The id repeats the key's values: "a" gives "VXT0000009#7009@1&a".
  CopyText(record.achRecordID, "VXT0000009#7009@1&" + name);
  CopyText(record.achFileName, name);
  CopyText(record.achShowName, name + ".mp4");
  CopyText(record.achSavePath, saveDir_.path());
  record.s_tm = 1700000000;
  record.e_tm = record.s_tm + seconds;
  return record;
}

bool UrlDownloadFixture::Start(DownloadRecord record, const std::string& url) {
  NetServerParam server{};
  server.key = record.key;
  CopyText(server.achUserName, "pc");
  // The URL travels in the token field.
  CopyText(server.achToken, url);
  return Net_Start_Download_Record(&record, false, &server) == 0;
}

DownloadRecord UrlDownloadFixture::Listed(const DownloadRecord& record) {
  DownloadRecord out{};
  Net_RecordDownloadState(record.achRecordID, &out);
  return out;
}

bool UrlDownloadFixture::WaitForState(const DownloadRecord& record, int state) {
  // Each poll reads the list anew, so a state held only between two polls can be missed.
  return vextest::WaitUntil([&] { return Listed(record).emRecordState == state; }, 60000);
}

std::string UrlDownloadFixture::MakeServedClip(const std::string& name, const ClipRecipe& recipe) {
  const std::string path = mediaDir_.File(name);
  return MakeClip(path, recipe) ? path : std::string();
}

std::vector<UrlNotification> UrlDownloadFixture::Seen(int id) {
  std::lock_guard<std::mutex> guard(g_urlNotificationLock);
  std::vector<UrlNotification> out;
  for (const UrlNotification& seen : g_urlNotifications) {
    if (seen.id == id) out.push_back(seen);
  }
  return out;
}

}  // namespace netlet::testing
