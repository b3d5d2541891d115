/*
 * Runs the default link against the real record client and checks that its notifications arrive
 * with the expected ids and sizes. The second test needs no client: it passes records through the
 * copy functions under each notification id and compares the bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include <netlet/netlet.h>
#include <vexor/testsupport/temp_dir.h>

#include "hub/payload_copy.h"
#include "hublet/netlet_link.h"

namespace {

std::mutex g_lock;
std::vector<std::pair<int, int>> g_seen;  // id, data size

// Stands in for hublet's callback and notes only the id and data size, under the lock that also
// guards the final comparison.
int Record(int msgId, void*, void*, int dataSize, int) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_seen.emplace_back(msgId, dataSize);
  return 0;
}

TEST(HubletNetletLink, TheDefaultLinkReachesTheRecordClient) {
  ASSERT_EQ(NetletLink().Net_SetNotify(&Record), 0);
  vextest::TempDir folder;
  EXPECT_EQ(NetletLink().Net_SetUserDirPath(folder.path().c_str(), 0), 0);
  DownloadRecord record = FreshDownloadRecord();
  std::strcpy(record.achRecordID, "hublet-link");
  Net_Add_Download_Record(&record);
  NetletLink().Net_Free();
  // Unregistered before the clean-up below, so nothing the removal might report can enter g_seen.
  NetletLink().Net_SetNotify(nullptr);
  Net_Remove_Download_Record("hublet-link");
  std::lock_guard<std::mutex> guard(g_lock);
  // Setting the folder reports the loaded list without data; adding the record reports it with its
  // full 4392 bytes.
  const std::vector<std::pair<int, int>> expected = {{NET_NTF_DOWNLOAD_LIST_LOADED, 0},
                                                     {NET_NTF_ADD_DOWN_RECORD, 4392}};
  EXPECT_EQ(g_seen, expected);
}

// Every record netlet hands over is plain: the queue copies it byte for byte.
TEST(HubletNetletLink, NotificationRecordsAreCopiedWhole) {
  DownloadRecord record = FreshDownloadRecord();
  std::strcpy(record.achRecordID, "copied");
  record.dwFileSize = 123456789;
  PushMessage message{};
  std::strcpy(message.achText, "pushed");
  // Walks from the first to the last id, so each number in between must be copied too, both as
  // data and as extra record.
  for (int id = NET_NTF_DOWNLOAD_LIST_LOADED; id <= NET_NTF_LOGIN_MSG_SERVER_RSP; ++id) {
    PayloadCopy data = CopyDataRecord(id, &record, sizeof record);
    PayloadCopy extra = CopyExtraRecord(id, &message, sizeof message);
    ASSERT_NE(data.payload, nullptr) << id;
    ASSERT_NE(extra.payload, nullptr) << id;
    EXPECT_EQ(std::memcmp(data.payload, &record, sizeof record), 0) << id;
    EXPECT_EQ(std::memcmp(extra.payload, &message, sizeof message), 0) << id;
    ReleasePayload(data);
    ReleasePayload(extra);
  }
}

}  // namespace
