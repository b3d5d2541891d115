// The download list end to end: DownloadUrl.db on real files, and transfers
// through the exports, the pool and request 2173 against a loopback server
// that hands out its body chunk by chunk while the test moves the clock.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "apigate/apigate.h"
#include "apigate/download_records.h"
#include "apigate/result_ids.h"
#include "core/main_manager.h"
#include "downloads/download_list.h"
#include "test_host.h"
#include "transport/http_transport.h"
#include "vexor/base/clock.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

// The record starts zeroed and the copies stop one byte short of each array, so long text is cut
// and still ends in a zero byte. The times and a size beyond 32 bits are there to be recognised
// after a trip through the store.
SdkDownloadUrlRecord Task(const std::string& key, const std::string& folder, const std::string& name,
                          const std::string& url = "http://127.0.0.1:9/none") {
  SdkDownloadUrlRecord record{};
  std::strncpy(record.achKey, key.c_str(), sizeof(record.achKey) - 1);
  std::strncpy(record.achFolder, folder.c_str(), sizeof(record.achFolder) - 1);
  std::strncpy(record.achFileName, name.c_str(), sizeof(record.achFileName) - 1);
  std::strncpy(record.achUrl, url.c_str(), sizeof(record.achUrl) - 1);
  record.nBeginTime = 11;
  record.nEndTime = 22;
  record.llFileSize = 123456789012LL;
  return record;
}

std::string Folder(const vextest::TempDir& dir) { return dir.path(); }
std::string In(const vextest::TempDir& dir, const std::string& name) { return dir.File(name); }

// Copies the notice's bytes into a real record instead of casting the buffer. A size mismatch is a
// non-fatal failure, so the copy is bounded by the smaller size and a short notice cannot be read
// past its end.
SdkDownloadUrlRecord RecordOf(const RecordedNotice& notice) {
  SdkDownloadUrlRecord record{};
  EXPECT_EQ(notice.data.size(), sizeof(record));
  std::memcpy(&record, notice.data.data(), std::min(sizeof(record), notice.data.size()));
  return record;
}

// Builds a list whose start callback merely notes the key, so no transfer runs and a started task
// stays running until the test reports on it. Change notices are dropped. A given `posted` vector
// has to outlive the list, because the callback keeps the pointer.
DownloadList QuietList(std::vector<std::string>* posted = nullptr) {
  return DownloadList([posted](const SdkDownloadUrlRecord& task) { if (posted) posted->push_back(task.achKey); },
                      [](int, const SdkDownloadUrlRecord&) {});
}

// Serves `body` to every GET on loopback in chunks; `beforeChunk(i)` runs
// before chunk i is sent. Any path but "/file" gets 404.
class ChunkServer {
 public:
  // Leaves the port at zero so that the system picks a free one, then reads it back for Url(). The
  // thread starts last, when the socket is already listening and the port is known, so a client
  // may connect as soon as the constructor returns.
  ChunkServer(std::string body, size_t chunkSize, std::function<void(size_t)> beforeChunk = {})
      : body_(std::move(body)), chunkSize_(chunkSize), beforeChunk_(std::move(beforeChunk)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(listener_, 4);
    socklen_t length = sizeof(address);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // The order matters: the flag ends the loop, the shutdown wakes a thread blocked in accept(),
  // and the join waits for a client still being served. Whatever `beforeChunk` captured must
  // therefore live longer than the server.
  ~ChunkServer() {
    stop_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  // Handles one client at a time and closes after each answer, as the "Connection: close" header
  // announces. A failed accept() ends the thread, which is how the destructor gets it out of a
  // wait.
  void Serve() {
    while (!stop_) {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      std::string request;
      char buffer[1024];
      // The request head may arrive in several pieces, so it is collected up to the blank line. If
      // the client hangs up first, whatever has arrived is judged as it stands.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<size_t>(got));
      }
      // The space after the path makes the match exact: "/file2" would get the 404.
      if (request.rfind("GET /file ", 0) == 0) {
        SendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) +
                            "\r\nConnection: close\r\n\r\n");
        // A body of 40000 bytes in chunks of 10000 gives i = 0 to 3. substr() shortens the last
        // chunk when the size does not divide evenly, and an empty body sends no chunk at all.
        for (size_t i = 0; i * chunkSize_ < body_.size(); ++i) {
          // The hook runs on the server's thread after the earlier chunks were sent, so it can
          // block until the client has dealt with them.
          if (beforeChunk_) beforeChunk_(i);
          SendAll(client, body_.substr(i * chunkSize_, chunkSize_));
        }
      } else {
        SendAll(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
      }
      close(client);
    }
  }
  // send() may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a client
  // that has hung up into an error instead of a signal that would end the test process; the rest
  // is then dropped.
  static void SendAll(int socket, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  std::string body_;
  size_t chunkSize_;
  std::function<void(size_t)> beforeChunk_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

// Adds three tasks, of which the first alone is started, drives its progress by hand, and then
// compares the file and a second list loaded from it with the first list's snapshot. The inner
// block destroys the first list before the file is read again.
TEST(ApigateDownloadListStore, RoundTripKeepsRecordsAndQueuesTheRunningTask) {
  vextest::TempDir dir;
  std::vector<std::string> posted;
  std::vector<SdkDownloadUrlRecord> before;
  {
    DownloadList list = QuietList(&posted);
    list.SetFolder(Folder(dir));
    for (const char* key : {"a", "b", "c"}) {
      SdkDownloadUrlRecord task = Task(key, Folder(dir), std::string(key) + ".mp4");
      list.Add(&task);
    }
    SdkDownloadUrlRecord progress{};
    // The assignment yields `progress` itself, so Find() receives a record in which the key is set
    // and folder and name are blank.
    list.Find(&(progress = Task("a", "", "")));
    progress.nSpeed = 500;
    // Only every 20th progress report rewrites the store.
    for (int report = 1; report <= 20; ++report) {
      progress.llDownloaded = 4096 * report;
      list.UpdateProgress(progress);
      int64_t stored = 0;
      // The file is a 32-byte header followed by raw records, and the downloaded count sits 168
      // bytes into a record; this reads it for the first task. Moving fields in the record breaks
      // this offset and the stored format with it.
      std::memcpy(&stored, vextest::ReadFile(In(dir, "DownloadUrl.db")).data() + 32 + 168, sizeof(stored));
      // Reports 1 to 19 leave the stored count at 0; report 20 writes 4096 * 20 = 81920.
      EXPECT_EQ(stored, report < 20 ? 0 : 4096 * 20) << "report " << report;
    }
    before = list.Snapshot();
  }
  ASSERT_EQ(posted, std::vector<std::string>{"a"});
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(before[0].nState, kDownloadRunning);
  EXPECT_EQ(before[1].nState, kDownloadQueued);

  const std::string bytes = vextest::ReadFile(In(dir, "DownloadUrl.db"));
  // The three records make 32 + 3 * 1976 = 5960 bytes. The header text has 24 characters and is
  // padded with zeros to 32.
  ASSERT_EQ(bytes.size(), 32u + 3u * 1976u);
  EXPECT_EQ(bytes.substr(0, 32), std::string("Download Url Version 3.0") + std::string(8, '\0'));
  EXPECT_EQ(std::memcmp(bytes.data() + 32 + 1976, &before[1], 1976), 0);

  DownloadList again = QuietList();
  again.SetFolder(Folder(dir));
  const std::vector<SdkDownloadUrlRecord> after = again.Snapshot();
  ASSERT_EQ(after.size(), 3u);
  // Loading changes three things in a task that was running: it is queued again, and its speed and
  // report count go back to zero. The remaining bytes must match, including the 81920 already
  // downloaded, while the queued third task comes back unchanged.
  SdkDownloadUrlRecord expectedFirst = before[0];
  expectedFirst.nState = kDownloadQueued;
  expectedFirst.nSpeed = 0;
  expectedFirst.nReportCount = 0;
  EXPECT_EQ(std::memcmp(&after[0], &expectedFirst, sizeof(expectedFirst)), 0);
  EXPECT_EQ(after[0].llDownloaded, 4096 * 20);
  EXPECT_EQ(after[0].llFileSize, 123456789012LL);
  EXPECT_EQ(std::memcmp(&after[2], &before[2], sizeof(before[2])), 0);
}

// The header has to match in full. The cases are another version, an extra character where padding
// belongs, a different letter case, and a text so short that record bytes slide into the header's
// place.
TEST(ApigateDownloadListStore, DamagedStoreIsSetAsideAndTheListStartsEmpty) {
  const std::string good = std::string("Download Url Version 3.0") + std::string(8, '\0');
  const SdkDownloadUrlRecord record = Task("kept", "/tmp/", "x");
  const std::string oneRecord(reinterpret_cast<const char*>(&record), sizeof(record));
  for (const std::string& header :
       {std::string("Download Url Version 3.1") + std::string(8, '\0'), std::string("Download Url Version 3.0x") +
        std::string(7, '\0'), std::string("download Url Version 3.0") + std::string(8, '\0'),
        std::string("Download Url Version 3.")}) {
    SCOPED_TRACE(header);
    vextest::TempDir dir;
    const std::string damaged = header + oneRecord;
    vextest::WriteFile(In(dir, "DownloadUrl.db"), damaged);
    DownloadList list = QuietList();
    list.SetFolder(Folder(dir));
    EXPECT_TRUE(list.Snapshot().empty());
    EXPECT_FALSE(std::filesystem::exists(In(dir, "DownloadUrl.db")));
    // The old file is kept byte for byte under another name, so nothing is lost when the next
    // Add() writes a new store.
    EXPECT_EQ(vextest::ReadFile(In(dir, "DownloadUrl.db.damaged")), damaged);

    SdkDownloadUrlRecord task = Task("new", Folder(dir), "n.bin");
    list.Add(&task);
    const std::string fresh = vextest::ReadFile(In(dir, "DownloadUrl.db"));
    EXPECT_EQ(fresh.size(), 32u + 1976u);
    EXPECT_EQ(fresh.substr(0, 32), good);
  }
}

// The 100 extra bytes are less than one record of 1976, so they do not count as a second task, and
// the complete record in front of them still loads.
TEST(ApigateDownloadListStore, TrailingPartialRecordIsIgnored) {
  vextest::TempDir dir;
  const SdkDownloadUrlRecord record = Task("whole", Folder(dir), "w.bin");
  std::string bytes = std::string("Download Url Version 3.0") + std::string(8, '\0');
  bytes.append(reinterpret_cast<const char*>(&record), sizeof(record));
  bytes.append(100, 'z');
  vextest::WriteFile(In(dir, "DownloadUrl.db"), bytes);
  DownloadList list = QuietList();
  list.SetFolder(Folder(dir));
  const auto loaded = list.Snapshot();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_STREQ(loaded[0].achKey, "whole");
}

// The first two cases both resolve to the victim file through "..", once in the folder and once in
// the name. The others are a relative folder and an empty name. Adding, deleting and removing such
// tasks must leave the victim's content alone.
TEST(ApigateDownloadListStore, UnsafeStoredPathsAreNeitherDeletedNorWritten) {
  vextest::TempDir dir;
  std::filesystem::create_directories(In(dir, "sub"));
  vextest::WriteFile(In(dir, "victim"), "keep me");
  DownloadList list = QuietList();
  list.SetFolder(Folder(dir) + "sub/");
  struct Case {
    std::string folder, name;
  };
  for (const Case& unsafe : {Case{Folder(dir) + "sub/../", "victim"}, Case{Folder(dir) + "sub/", "../victim"},
                             Case{"relative/", "victim"}, Case{Folder(dir), ""}}) {
    // The key includes folder and name, so the cases do not share a key.
    SdkDownloadUrlRecord task = Task("k" + unsafe.folder + unsafe.name, unsafe.folder, unsafe.name);
    EXPECT_FALSE(DownloadTargetPath(task, nullptr)) << unsafe.folder << unsafe.name;
    list.Add(&task);
    list.DeleteFile(task.achKey);
    list.Remove(task.achKey);
  }
  EXPECT_EQ(vextest::ReadFile(In(dir, "victim")), "keep me");
  std::string path;
  // The counterpart to the refusals: an absolute folder with a plain name is accepted and the two
  // are simply joined, so the cases above fail for their form and not for the file they point at.
  EXPECT_TRUE(DownloadTargetPath(Task("ok", Folder(dir), "victim"), &path));
  EXPECT_EQ(path, Folder(dir) + "victim");
}

// Runs transfers through the exports with a hand-moved clock, a temporary folder and a host that
// records notices. Tests add a task, wait for its state, and then examine the file, the stored
// record and the notices.
class ApigateDownloadListTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(CMainManager::GetInstance(), nullptr);
    Sdk_SetNotify(&RecordingHost::Callback);
    ASSERT_EQ(Sdk_SetUserDirPath(Folder(dir_).c_str()), 0);
  }
  // Runs before the fixture's members are destroyed, so the SDK is shut down while the host,
  // folder and clock still exist. The transport settings outlive a test, so they are reset here
  // for the next one.
  void TearDown() override {
    Sdk_Free();
    ResetTransportSettings();
  }

  // Looks a task up by its key. A key that is not on the list counts as a test failure, so a check
  // for absence has to call the export directly.
  SdkDownloadUrlRecord Stored(const std::string& key) {
    SdkDownloadUrlRecord record = Task(key, "", "");
    EXPECT_EQ(Sdk_Have_DownFile(&record), 1);
    return record;
  }
  bool WaitForState(const std::string& key, int state) {
    return vextest::WaitUntil([&] { return Stored(key).nState == state; }, 20000);
  }
  // Picks the change notices of one task and keeps the order in which the host received them.
  std::vector<SdkDownloadUrlRecord> Changes(const std::string& key) {
    std::vector<SdkDownloadUrlRecord> changes;
    for (const RecordedNotice& notice : host_.Notices()) {
      if (notice.msgId == SDKMSG_DOWNFILE_CHANGED && RecordOf(notice).achKey == key) changes.push_back(RecordOf(notice));
    }
    return changes;
  }
  // Counts running changes that carry data. A running change with zero bytes is left out, since it
  // reports no progress.
  size_t ProgressCount(const std::string& key) {
    size_t count = 0;
    for (const SdkDownloadUrlRecord& change : Changes(key)) count += change.nState == kDownloadRunning && change.llDownloaded > 0;
    return count;
  }

  vextest::ScopedManualClock clock_;
  vextest::TempDir dir_;
  RecordingHost host_;
};

// Four chunks, each preceded by a two-second step of the clock, give four expected reports. A
// chunk is held back until the one before it has been reported; otherwise two chunks could merge
// into one report and the speeds would not add up.
TEST_F(ApigateDownloadListTransfer, SlowTransferReportsProgressOncePerSecondAndQueuesTheNextTask) {
  const std::string body(40000, 'b');
  std::atomic<bool> secondAdded{false};
  ChunkServer server(body, 10000, [&](size_t chunk) {
    // The previous chunk is reported before the clock moves on.
    if (chunk > 0) vextest::WaitUntil([&] { return ProgressCount("slow") >= chunk; }, 20000);
    // Two seconds is more than the one-second spacing of reports, so the data that follows is due
    // for one.
    clock_->AdvanceMs(2000);
    // Adds the second task from the server's thread in mid-transfer, when "slow" is certain to be
    // running. The flag later proves that this branch was reached.
    if (chunk == 1) {
      SdkDownloadUrlRecord next = Task("next", Folder(dir_), "next.bin", "http://127.0.0.1:9/file");
      Sdk_Update_DownFile(&next, kDownloadActionAdd);
      secondAdded = true;
    }
  });
  SdkDownloadUrlRecord slow = Task("slow", Folder(dir_), "slow.bin", server.Url("/file"));
  ASSERT_EQ(Sdk_Update_DownFile(&slow, kDownloadActionAdd), 0);
  ASSERT_TRUE(WaitForState("slow", kDownloadFinished));
  ASSERT_TRUE(secondAdded);

  EXPECT_EQ(vextest::ReadFile(In(dir_, "slow.bin")), body);
  EXPECT_EQ(Stored("slow").llDownloaded, 40000);
  // One report per second in which data arrived (the clock moved four
  // times), plus at most one for the rest of a chunk the transport handed
  // over in pieces. Each in-transfer report's speed is its bytes over the
  // two seconds since the previous one.
  std::vector<SdkDownloadUrlRecord> reports;
  for (const SdkDownloadUrlRecord& change : Changes("slow")) {
    if (change.nState == kDownloadRunning && change.llDownloaded > 0) reports.push_back(change);
  }
  ASSERT_GE(reports.size(), 4u);
  ASSERT_LE(reports.size(), 5u);
  EXPECT_EQ(static_cast<size_t>(Stored("slow").nReportCount), reports.size());
  EXPECT_EQ(reports.back().llDownloaded, 40000);
  // If the whole first chunk is in the report, 10000 bytes over two seconds give a speed of 5000.
  EXPECT_EQ(reports[0].nSpeed, reports[0].llDownloaded / 2);
  // Stops after the fourth report, because a fifth one need not follow a two-second step.
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_GT(reports[i].llDownloaded, reports[i - 1].llDownloaded);
    EXPECT_EQ(reports[i].nSpeed, (reports[i].llDownloaded - reports[i - 1].llDownloaded) / 2);
  }
  // The task added while "slow" ran waited and started when it ended; its
  // URL leads nowhere, so it fails without leaving a file.
  EXPECT_TRUE(WaitForState("next", kDownloadFailed));
  EXPECT_FALSE(std::filesystem::exists(In(dir_, "next.bin")));
  const auto notices = host_.Notices();
  EXPECT_EQ(notices.front().msgId, SDKMSG_DOWNFILE_ADDED);
}

// The clock stands still during the whole transfer, so no second passes between reports, yet the
// final record must hold all 1000 bytes. It also makes the finish time exactly comparable.
TEST_F(ApigateDownloadListTransfer, SmallFastFileIsASuccessWithItsFullSize) {
  const std::string body(1000, 'f');
  ChunkServer server(body, 250);
  SdkDownloadUrlRecord fast = Task("fast", Folder(dir_), "fast.bin", server.Url("/file"));
  ASSERT_EQ(Sdk_Update_DownFile(&fast, kDownloadActionAdd), 0);
  ASSERT_TRUE(WaitForState("fast", kDownloadFinished));
  EXPECT_EQ(vextest::ReadFile(In(dir_, "fast.bin")), body);
  EXPECT_EQ(Stored("fast").llDownloaded, 1000);
  EXPECT_EQ(Stored("fast").nFinishTime, static_cast<int32_t>(clock_->WallTimeMs() / 1000));
}

// A peer that drops the task's first connection without a byte of answer:
// the request is sent once more on a fresh one, and the file comes whole.
TEST_F(ApigateDownloadListTransfer, AConnectionDroppedBeforeAnyAnswerIsTriedOnceMore) {
  const std::string whole = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nwhole";
  RawResponder peer({"", whole});
  SdkDownloadUrlRecord task = Task("dropped", Folder(dir_), "dropped.bin", peer.Url("/file"));
  ASSERT_EQ(Sdk_Update_DownFile(&task, kDownloadActionAdd), 0);
  ASSERT_TRUE(WaitForState("dropped", kDownloadFinished)) << Stored("dropped").nState;
  EXPECT_EQ(vextest::ReadFile(In(dir_, "dropped.bin")), "whole");
  // The dropped request and a single repeat; a third would mean that the retry is not limited to
  // one.
  EXPECT_EQ(peer.Requests(), 2);
}

// The 404 has a nine-byte body, which must not be left behind as if it were the requested file.
TEST_F(ApigateDownloadListTransfer, ErrorPageFailsTheTaskAndDeletesTheFile) {
  ChunkServer server("unused", 10);
  SdkDownloadUrlRecord missing = Task("missing", Folder(dir_), "missing.bin", server.Url("/gone"));
  ASSERT_EQ(Sdk_Update_DownFile(&missing, kDownloadActionAdd), 0);
  ASSERT_TRUE(WaitForState("missing", kDownloadFailed));
  EXPECT_FALSE(std::filesystem::exists(In(dir_, "missing.bin")));

  // Deleting marks the task, removing takes it off the list with a notice.
  Sdk_Update_DownFile(&missing, kDownloadActionRemove);
  // Removing had no effect while the task was merely failed. Its file has to be marked as deleted
  // first, after which the same call succeeds below.
  EXPECT_EQ(Stored("missing").nState, kDownloadFailed);
  Sdk_Update_DownFile(&missing, kDownloadActionDeleteFile);
  EXPECT_EQ(Stored("missing").nState, kDownloadFileDeleted);
  Sdk_Update_DownFile(&missing, kDownloadActionRemove);
  SdkDownloadUrlRecord probe = Task("missing", "", "");
  EXPECT_EQ(Sdk_Have_DownFile(&probe), 0);
  EXPECT_EQ(host_.Notices().back().msgId, SDKMSG_DOWNFILE_REMOVED);
}

// The body of 2000 bytes exceeds the bound of 1500. The final check accepts a lower count too, so
// it holds whether the transfer is refused at the announced length or stopped on the way.
TEST_F(ApigateDownloadListTransfer, ABodyPastTheDownloadBoundFailsTheTaskAndDeletesTheFile) {
  TransportLimits limits;
  limits.maxDownloadBytes = 1500;
  SetTransportLimits(limits);
  ChunkServer server(std::string(2000, 'l'), 500);
  SdkDownloadUrlRecord large = Task("large", Folder(dir_), "large.bin", server.Url("/file"));
  ASSERT_EQ(Sdk_Update_DownFile(&large, kDownloadActionAdd), 0);
  ASSERT_TRUE(WaitForState("large", kDownloadFailed));
  EXPECT_FALSE(std::filesystem::exists(In(dir_, "large.bin")));
  EXPECT_LE(Stored("large").llDownloaded, 1500);
}

// The address comes from the service: only http and https may be fetched,
// so a file: address can never copy a local file into the download folder.
TEST_F(ApigateDownloadListTransfer, AnAddressOfAnotherSchemeFailsTheTaskAndReadsNothing) {
  const std::string secret = In(dir_, "secret.txt");
  vextest::WriteFile(secret, "local only");
  SdkDownloadUrlRecord local = Task("local", Folder(dir_), "copy.bin", "file://" + secret);
  ASSERT_EQ(Sdk_Update_DownFile(&local, kDownloadActionAdd), 0);
  ASSERT_TRUE(WaitForState("local", kDownloadFailed));
  EXPECT_FALSE(std::filesystem::exists(In(dir_, "copy.bin")));
  EXPECT_EQ(Stored("local").llDownloaded, 0);
}

// The reaction calls back into the list from within the notify callback. If the list held its lock
// while notifying, this would hang instead of seeing the one task.
TEST_F(ApigateDownloadListTransfer, HostMayReadTheListFromInsideANotice) {
  std::atomic<size_t> seenInside{0};
  host_.SetReaction([&](const RecordedNotice&) {
    std::vector<SdkDownloadUrlRecord> list;
    Sdk_Get_DownFile_List(&list);
    seenInside = list.size();
  });
  SdkDownloadUrlRecord task = Task("inside", Folder(dir_), "inside.bin", "http://127.0.0.1:9/file");
  ASSERT_EQ(Sdk_Update_DownFile(&task, kDownloadActionAdd), 0);
  ASSERT_TRUE(WaitForState("inside", kDownloadFailed));
  EXPECT_EQ(seenInside.load(), 1u);
  // The reaction refers to a local of this test, so it is taken out before that local goes away;
  // TearDown() shuts the SDK down only afterwards.
  host_.SetReaction({});
}
