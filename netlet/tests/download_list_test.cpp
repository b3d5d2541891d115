/*
 * Checks the list of download records: the file it is kept in, its state changes with the
 * notifications they send, the media files deleted along the way, and the byte counts. A typical
 * test builds a DownloadList with a callback that collects notifications, points it at a temporary
 * directory with UseFolder, adds records through SetWaiting, and then compares the copied records,
 * the file on disk and the notifications. Notifications are compared as an ordered sequence, so a
 * change that only reorders them also fails. File sizes and offsets are written out as numbers,
 * which pins the stored layout.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <vexor/testsupport/temp_dir.h>

#include "records/download_list.h"
#include "records/download_list_file.h"
#include "records/download_record_codec.h"
#include "net_text.h"
#include "records/side_files.h"

namespace netlet {
namespace {

// Gives a fresh record an id, a state and a file size just above 32 bits; if a step cut the size
// to 32 bits, only 5 would be left.
DownloadRecord Named(const char* id, int32_t state = kRecordWaiting) {
  DownloadRecord record = FreshDownloadRecord();
  CopyText(record.achRecordID, id);
  record.emRecordState = state;
  record.dwFileSize = 0x1'0000'0005ull;
  return record;
}

// Collects the id of each notification with the id of its record, in order of arrival. Sink
// captures this object by pointer, so it must outlive the list and is declared ahead of it in the
// tests.
struct Notified {
  std::vector<std::pair<int, std::string>> seen;
  DownloadList::Notify Sink() {
    // The record's id is copied as text at once, so nothing depends on the record pointer after
    // the callback returns.
    return [this](int id, const DownloadRecord* r) { seen.emplace_back(id, FieldText(r->achRecordID)); };
  }
};

TEST(NetletDownloadList, FreshRecordAndTwoRecordFileSize) {
  const DownloadRecord fresh = FreshDownloadRecord();
  EXPECT_EQ(fresh.nSampleRate, 8000);
  // -1 stands for no entry yet, so the first one written can be number 0.
  EXPECT_EQ(fresh.lastAudioEntry.frameIndex, -1);
  EXPECT_EQ(fresh.lastVideoEntry.frameIndex, -1);
  vextest::TempDir dir;
  ASSERT_TRUE(SaveListFile(dir.path(), {Named("a"), Named("b")}));
  const std::string bytes = vextest::ReadFile(dir.File(kListFileName));
  // A header of 32 bytes and two records of 4392 bytes: 32 + 8784 = 8816.
  ASSERT_EQ(bytes.size(), 8816u);
  EXPECT_EQ(bytes.substr(0, 27), "Download Record Version 3.1");
  // The version text has 27 characters; zero bytes fill the header up to 32.
  EXPECT_EQ(bytes.substr(27, 5), std::string(5, '\0'));
  // The id lies 360 bytes into the first record. Building the string from a pointer stops at the
  // terminating zero, so the rest of the field does not matter.
  EXPECT_EQ(std::string(bytes.data() + 32 + 360), "a");
  // The temporary file must not remain once the save has succeeded.
  EXPECT_FALSE(std::filesystem::exists(dir.File(std::string(kListFileName) + ".tmp")));
}

TEST(NetletDownloadList, RoundTripTurnsDownloadingIntoWaiting) {
  vextest::TempDir dir;
  DownloadRecord record = Named("r1", kRecordDownloading);
  record.nTickBytes = 77;
  // Needs 33 bits, so the comparison below fails if the offset is stored in 32.
  record.lastVideoEntry.offset = 0x1234'5678'9ull;
  ASSERT_TRUE(SaveListFile(dir.path(), {record}));
  std::vector<DownloadRecord> list;
  ASSERT_EQ(LoadListFile(dir.path(), &list), ListLoad::kLoaded);
  ASSERT_EQ(list.size(), 1u);
  // A record cannot still be downloading when the list is loaded, so it comes back as waiting, and
  // the byte count of the running second returns to 0.
  EXPECT_EQ(list[0].emRecordState, kRecordWaiting);
  EXPECT_EQ(list[0].nTickBytes, 0);
  EXPECT_EQ(list[0].dwFileSize, record.dwFileSize);
  EXPECT_EQ(list[0].lastVideoEntry.offset, record.lastVideoEntry.offset);
}

// A 3.0 record: the 3.1 bytes up to 4212, then the narrower tail.
std::string Version30File(const DownloadRecord& record) {
  std::string header("Download Record Version 3.0");
  header.resize(32, '\0');
  std::string body = EncodeRecord31(record).substr(0, 4212);
  std::string tail(148, '\0');
  const uint32_t size = 4000;
  std::memcpy(&tail[0], &size, 4);            // dwFileSize
  const int32_t rate = 16000;
  // The tail starts at 4212 of the record, so each position is written as record offset minus
  // 4212; the sample rate lands at 28.
  std::memcpy(&tail[4240 - 4212], &rate, 4);  // nSampleRate
  const uint32_t offset = 0xABCDEF01u;
  std::memcpy(&tail[4324 - 4212 + 12], &offset, 4);  // lastVideoEntry offset
  const int32_t bitrate = 512;
  // 4356 - 4212 = 144, the last four bytes of the tail.
  std::memcpy(&tail[4356 - 4212], &bitrate, 4);
  return header + body + tail;
}

TEST(NetletDownloadList, Version30IsConvertedAndLiveFileIsThen31) {
  vextest::TempDir dir;
  vextest::WriteFile(dir.File(kListFileName), Version30File(Named("old")));
  Notified notified;
  DownloadList list(notified.Sink());
  ASSERT_TRUE(list.UseFolder(dir.path()));
  const std::vector<DownloadRecord> records = list.Copy();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].dwFileSize, 4000u);
  EXPECT_EQ(records[0].nSampleRate, 16000);
  // The top bit of this offset is set, so widening it as a signed number would give a different
  // 64-bit value.
  EXPECT_EQ(records[0].lastVideoEntry.offset, 0xABCDEF01u);
  EXPECT_EQ(records[0].bitrate, 512);
  // Adding a record writes the file again. The size checked next fits only if the converted record
  // is also stored in the 3.1 width, as 32 + 2 * 4392.
  list.SetWaiting(Named("new", kRecordNew));
  EXPECT_EQ(vextest::ReadFile(dir.File(kListFileName)).size(), 32u + 2 * 4392u);
}

TEST(NetletDownloadList, DamagedFileIsSetAsideNotDeleted) {
  // Three kinds of damage: shorter than the header, an unknown version text, and a correct 3.0
  // header followed by 1000 bytes, which is less than one record of 4360.
  const std::string damaged[] = {"short", std::string("Something else") + std::string(40, 'x'),
                                 std::string("Download Record Version 3.0") + std::string(5, '\0') +
                                     std::string(1000, 'y')};
  for (const std::string& bytes : damaged) {
    vextest::TempDir dir;
    vextest::WriteFile(dir.File(kListFileName), bytes);
    std::vector<DownloadRecord> list;
    EXPECT_EQ(LoadListFile(dir.path(), &list), ListLoad::kSetAside);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File(kListFileName)));
    // The bytes must be found unchanged under the new name, so nothing of the user's list is lost.
    EXPECT_EQ(vextest::ReadFile(dir.File(std::string(kListFileName) + kDamagedSuffix)), bytes);
  }
}

TEST(NetletDownloadList, EmptyListReloadsAsEmptyNotDamaged) {
  vextest::TempDir dir;
  ASSERT_TRUE(SaveListFile(dir.path(), {}));
  std::vector<DownloadRecord> list;
  // A file without records is a valid state, for example after the last one was removed, and must
  // not be set aside.
  EXPECT_EQ(LoadListFile(dir.path(), &list), ListLoad::kLoaded);
  EXPECT_TRUE(std::filesystem::exists(dir.File(kListFileName)));
}

TEST(NetletDownloadList, AnotherUserFolderTakesEffect) {
  vextest::TempDir first, second;
  ASSERT_TRUE(SaveListFile(second.path(), {Named("theirs")}));
  Notified notified;
  DownloadList list(notified.Sink());
  EXPECT_TRUE(list.UseFolder(first.path()));  // no file yet: unusable for now
  // The folder is already in use, so the call reports no change.
  EXPECT_FALSE(list.UseFolder(first.path()));
  EXPECT_TRUE(list.UseFolder(second.path()));
  ASSERT_EQ(list.Copy().size(), 1u);
  EXPECT_EQ(FieldText(list.Copy()[0].achRecordID), "theirs");
  list.SetWaiting(Named("mine"));
  // Saved with the record that was already in the second folder, so two records are in the file;
  // the first folder is not written at all.
  EXPECT_EQ(vextest::ReadFile(second.File(kListFileName)).size(), 32u + 2 * 4392u);
  EXPECT_FALSE(std::filesystem::exists(first.File(kListFileName)));
}

// Shows the file as "id:state" texts in stored order. A file that does not load as a list gives an
// empty result. The numbers seen in the tests are 1 for waiting, 3 for failed and 5 for dustbin.
std::vector<std::string> IdsInFile(const vextest::TempDir& dir) {
  std::vector<DownloadRecord> list;
  std::vector<std::string> ids;
  if (LoadListFile(dir.path(), &list) != ListLoad::kLoaded) return ids;
  for (const DownloadRecord& r : list) ids.push_back(FieldText(r.achRecordID) + ":" + std::to_string(r.emRecordState));
  return ids;
}

// Two clients of one account share its user folder, each with its own
// list: what one adds stays when the other writes, what one removes stays
// removed, and the other's older copy of a record does not undo its
// change.
TEST(NetletDownloadList, TwoClientsOfOneUserFolderKeepEachOthersRecords) {
  vextest::TempDir dir;
  ASSERT_TRUE(SaveListFile(dir.path(), {Named("old", kRecordFailed)}));
  Notified notified;
  DownloadList first(notified.Sink()), second(notified.Sink());
  // Both lists read the file before either one changes it, so from here on each holds its own copy
  // of "old" and learns of the other's changes only through the file.
  first.UseFolder(dir.path());
  second.UseFolder(dir.path());

  first.SetWaiting(Named("a"));
  // The second list never saw "a" being added; writing just its own records would erase it.
  second.SetWaiting(Named("b"));
  EXPECT_EQ(IdsInFile(dir), (std::vector<std::string>{"old:3", "b:1", "a:1"}));

  // Remove works only on a record in the dustbin, so this step has to come first.
  first.SetDustbin("old");
  first.Remove("old");
  // The second list still had "old" when it last read the file, and this write must not bring it
  // back.
  second.SetFailed("b", false);
  EXPECT_EQ(IdsInFile(dir), (std::vector<std::string>{"b:3", "a:1"})) << "removed by one, it stays removed";

  first.SetDustbin("a");
  second.SetWaiting("b");
  EXPECT_EQ(IdsInFile(dir), (std::vector<std::string>{"b:1", "a:5"})) << "the other's older copy undoes nothing";
  EXPECT_FALSE(std::filesystem::exists(dir.File(std::string(kListFileName) + ".tmp")));
}

TEST(NetletDownloadList, StatesAndNotifications) {
  vextest::TempDir dir;
  Notified notified;
  DownloadList list(notified.Sink());
  list.UseFolder(dir.path());
  list.SetWaiting(Named("a", kRecordWaiting));
  list.SetWaiting(Named("a", kRecordWaiting));  // listed and waiting: nothing
  // With true as the second argument the failure sends two notifications, the update and then the
  // request to download again.
  list.SetFailed("a", true);
  list.SetDustbin("a");
  EXPECT_EQ(list.Restore("a"), 0);
  EXPECT_EQ(list.Restore("a"), -1);  // no longer in the dustbin
  list.Remove("a");                 // not in the dustbin: stays
  list.SetDustbin("a");
  list.Remove("a");
  // Nine calls give seven notifications: the repeated SetWaiting, the second Restore and the first
  // Remove are silent, while SetFailed sends two.
  const std::vector<std::pair<int, std::string>> expected = {
      {NET_NTF_ADD_DOWN_RECORD, "a"},         {NET_NTF_UPDATE_DOWNING_RECORD, "a"},
      {NET_NTF_REDOWNLOAD_RECORD, "a"},       {NET_NTF_DUSTBIN_DOWNLOAD_RECORD, "a"},
      {NET_NTF_REDUCTION_DOWN_RECORD, "a"},   {NET_NTF_DUSTBIN_DOWNLOAD_RECORD, "a"},
      {NET_NTF_REMOVE_DOWN_RECORD, "a"}};
  EXPECT_EQ(notified.seen, expected);
  EXPECT_TRUE(list.Copy().empty());
}

// Only a waiting record is failed from outside its session: one a session
// runs, or that has ended, keeps its state and is not announced again.
TEST(NetletDownloadList, OnlyAWaitingRecordIsFailedFromOutsideItsSession) {
  const struct {
    const char* name;
    int32_t state;
    bool listed;
    bool failed;
  } rows[] = {
      {"waiting", kRecordWaiting, true, true},       {"downloading", kRecordDownloading, true, false},
      {"failed", kRecordFailed, true, false},        {"finished", kRecordFinished, true, false},
      {"recycled", kRecordDustbin, true, false},     {"composing", kRecordComposing, true, false},
      {"not_listed", kRecordWaiting, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    vextest::TempDir dir;
    Notified notified;
    DownloadList list(notified.Sink());
    list.UseFolder(dir.path());
    // SetWaiting keeps the state given in a new record, which lets the rows list a record in any
    // state.
    if (row.listed) list.SetWaiting(Named("a", row.state));  // listed as it is
    // Drops the notice of the adding, so only what FailWaiting sends is compared.
    notified.seen.clear();
    EXPECT_EQ(list.FailWaiting("a"), row.failed);
    DownloadRecord out{};
    // StateOf gives 0 for an id that is not in the list.
    EXPECT_EQ(list.StateOf("a", &out), row.listed ? (row.failed ? kRecordFailed : row.state) : 0);
    const std::vector<std::pair<int, std::string>> expected =
        row.failed ? std::vector<std::pair<int, std::string>>{{NET_NTF_UPDATE_DOWNING_RECORD, "a"}}
                   : std::vector<std::pair<int, std::string>>{};
    EXPECT_EQ(notified.seen, expected);
  }
}

TEST(NetletDownloadList, DustbinDeletesOnlyFilesOfSafeNames) {
  vextest::TempDir dir;
  Notified notified;
  DownloadList list(notified.Sink());
  list.UseFolder(dir.path());
  DownloadRecord record = Named("clip");
  // The save path and the file name together lead to clip.h264, the show name to clip.mp4; both go
  // when the record enters the dustbin.
  CopyText(record.achSavePath, dir.path());
  CopyText(record.achFileName, "clip");
  CopyText(record.achShowName, "clip.mp4");
  vextest::WriteFile(dir.File("clip.h264"), "v");
  vextest::WriteFile(dir.File("clip.mp4"), "m");
  list.SetWaiting(record);
  DownloadRecord unsafe = Named("evil");
  CopyText(unsafe.achSavePath, dir.path() + "sub/");
  CopyText(unsafe.achFileName, "../keep");
  CopyText(unsafe.achShowName, "x.mp4");
  vextest::WriteFile(dir.File("keep.h264"), "k");
  list.SetWaiting(unsafe);
  list.SetDustbin("clip");
  list.SetDustbin("evil");
  EXPECT_FALSE(std::filesystem::exists(dir.File("clip.h264")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("clip.mp4")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("keep.h264")));
}


// The host handles a notification by calling back into the list: on
// another thread that it waits for (as a host that hands the notice to its
// window thread does), and on its own thread, removing the very records
// the operation is walking. Every operation finishes, and every record the
// host is handed is whole.
TEST(NetletDownloadList, TheHostMayCallBackIntoTheListFromANotification) {
  vextest::TempDir dir;
  // The callback needs the list, which does not exist yet while the callback is being made. The
  // pointer is set right after construction, before the first call that notifies.
  DownloadList* listSeen = nullptr;
  std::vector<std::pair<int, std::string>> handed;
  bool answeredInTime = true;
  std::vector<std::thread> callers;
  DownloadList list([&](int id, const DownloadRecord* record) {
    handed.emplace_back(id, FieldText(record->achRecordID));
    // Shared with the thread, so the promise stays alive even when the wait below gives up before
    // the thread has answered.
    auto copied = std::make_shared<std::promise<void>>();
    std::future<void> answer = copied->get_future();
    callers.emplace_back([&listSeen, copied] {
      listSeen->Copy();
      copied->set_value();
    });
    // After one missed answer the later notifications do not wait, so a list that blocks costs ten
    // seconds once and not for each notice.
    if (answeredInTime) answeredInTime = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Runs on the notifying thread, inside SetDustbin, and removes by group name, so the records
    // being walked vanish while the operation is still going on.
    if (id == NET_NTF_DUSTBIN_DOWNLOAD_RECORD) listSeen->Remove(FieldText(record->achGroupName));
  });
  listSeen = &list;
  list.UseFolder(dir.path());
  for (const char* part : {"g-1", "g-2", "g-3"}) {
    DownloadRecord record = Named(part);
    // Kind 1 with a group name makes the three records parts of one group, which SetDustbin and
    // Remove then address as "g".
    record.nRecordKind = 1;
    CopyText(record.achGroupName, "g");
    list.SetWaiting(record);
  }
  list.SetFailed("g-2", true);
  list.SetDustbin("g");
  // Joined only after the last operation has returned and while the list still exists, since the
  // threads call into it.
  for (std::thread& caller : callers) caller.join();
  EXPECT_TRUE(answeredInTime) << "a call into the list from another thread waited for the notifying operation";
  // The first part's dustbin notice removes the whole group (its three
  // notices come inside it); the later parts' notices still carry their records.
  const std::vector<std::pair<int, std::string>> expected = {
      {NET_NTF_ADD_DOWN_RECORD, "g-1"},         {NET_NTF_ADD_DOWN_RECORD, "g-2"},
      {NET_NTF_ADD_DOWN_RECORD, "g-3"},         {NET_NTF_UPDATE_DOWNING_RECORD, "g-2"},
      {NET_NTF_REDOWNLOAD_RECORD, "g-2"},       {NET_NTF_DUSTBIN_DOWNLOAD_RECORD, "g-1"},
      {NET_NTF_REMOVE_DOWN_RECORD, "g-1"},      {NET_NTF_REMOVE_DOWN_RECORD, "g-2"},
      {NET_NTF_REMOVE_DOWN_RECORD, "g-3"},      {NET_NTF_DUSTBIN_DOWNLOAD_RECORD, "g-2"},
      {NET_NTF_DUSTBIN_DOWNLOAD_RECORD, "g-3"}};
  EXPECT_EQ(handed, expected);
  EXPECT_TRUE(list.Copy().empty()) << "the host's removal from its notification took effect";
}

TEST(NetletDownloadList, FrameBytesCountIn64BitsPastFourGiB) {
  Notified notified;
  DownloadList list(notified.Sink());
  struct Row {
    uint64_t fileSize, downSize, frame, expected;
  };
  // The second row stops at 5 GiB although 100 bytes arrive with only 10 missing; the first passes
  // 4 GiB and ends at 4 GiB + 90.
  const Row rows[] = {
      {5ull << 30, (4ull << 30) - 10, 100, (4ull << 30) + 90},  // no wrap at 2^32
      {5ull << 30, (5ull << 30) - 10, 100, 5ull << 30},          // clamped to the announced size
      {0, 0, 100, 0},                                            // no size announced: stays 0
  };
  for (const Row& row : rows) {
    // The row's position in the array makes the id, so the rows add separate records big0, big1
    // and big2 to the one list.
    const std::string id = "big" + std::to_string(&row - rows);
    DownloadRecord record = Named(id.c_str(), kRecordDownloading);
    record.dwFileSize = row.fileSize;
    record.dwDownSize = row.downSize;
    list.SetWaiting(record);
    list.SetStart(record, false);
    DownloadRecord update{};
    CopyText(update.achRecordID, id);
    // In an update this field carries the bytes of the new frame, not a total; the list adds them
    // to its own count.
    update.dwDownSize = row.frame;
    update.lastVideoEntry.frameIndex = 7;
    update.lastVideoEntry.offset = (4ull << 30) + 1;
    list.AddVideoBytes(update);
    DownloadRecord out{};
    ASSERT_TRUE(list.FindRecord(id, &out));
    EXPECT_EQ(out.dwDownSize, row.expected) << row.downSize;
    // The entry comes from the update as it is, and its offset also lies past 32 bits.
    EXPECT_EQ(out.lastVideoEntry.offset, (4ull << 30) + 1);
    // The second's bytes count the frame also past the announced size.
    EXPECT_EQ(out.nTickBytes, static_cast<int32_t>(row.frame)) << row.downSize;
  }
}

TEST(NetletDownloadList, AFailedCompositionKeepsTheMediaAndItsEntries) {
  vextest::TempDir dir;
  Notified notified;
  DownloadList list(notified.Sink());
  list.UseFolder(dir.path());
  DownloadRecord record = Named("clip", kRecordDownloading);
  CopyText(record.achSavePath, dir.path());
  CopyText(record.achFileName, "clip");
  // A composition runs up to the last index in the record, so resetting this value on failure
  // would leave a retry with nothing to compose.
  record.lastVideoEntry.frameIndex = 41;
  list.SetWaiting(record);
  vextest::WriteFile(dir.File("clip.h264"), "v");
  vextest::WriteFile(dir.File("clip_g711a.dat"), "a");
  list.SetComposeFailed("clip");
  DownloadRecord out{};
  ASSERT_TRUE(list.FindRecord("clip", &out));
  EXPECT_EQ(out.emRecordState, kRecordComposeFailed);
  EXPECT_EQ(out.lastVideoEntry.frameIndex, 41) << "a retry composes up to the same frame";
  EXPECT_TRUE(std::filesystem::exists(dir.File("clip.h264")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("clip_g711a.dat")));
  ASSERT_FALSE(notified.seen.empty());
  // Only the last notification is checked; the one sent when the record was added comes before it.
  EXPECT_EQ(notified.seen.back().first, NET_NTF_DOWNLOAD_RECORD_COMPOSE);
}

// A record with a receipt laid over (query kinds 4 and 5) loses its
// overlay picture when it is marked finished, before anyone is told: a
// picture the client draws late then either goes here or meets a finished
// record. Composing keeps it (the pass still reads it); a plain record's
// file of that name is not its own.
TEST(NetletDownloadList, FinishingARecordWithAReceiptRemovesItsPicture) {
  const struct Case {
    uint32_t queryKind;
    bool composing;  // marked composing instead of finished
    bool pictureStays;
  } cases[] = {{4, false, false}, {5, false, false}, {5, true, true}, {2, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("query kind " + std::to_string(c.queryKind) + (c.composing ? ", composing" : ", finished"));
    vextest::TempDir dir;
    // Named after the record's id, not after its file name, and kept in its save path.
    const std::string picture = dir.File("VXT1#N-1#100#overlay.png");
    bool pictureAtNotice = true;
    // Each notice overwrites the value, so after the call it tells what was on disk at the last
    // one. This is how the order of deleting and notifying is checked.
    DownloadList list([&](int, const DownloadRecord*) { pictureAtNotice = std::filesystem::exists(picture); });
    list.UseFolder(dir.path());
    DownloadRecord record = Named("VXT1#N-1#100#overlay", kRecordDownloading);
    record.key.dwQueryKind = c.queryKind;
    CopyText(record.achSavePath, dir.path());
    CopyText(record.achFileName, "clip");
    list.SetWaiting(record);
    // Written after the record is listed, so the notice about adding it comes before the picture
    // exists.
    vextest::WriteFile(picture, "png");
    if (c.composing)
      list.SetCompose("VXT1#N-1#100#overlay");
    else
      list.SetFinish("VXT1#N-1#100#overlay");
    EXPECT_EQ(std::filesystem::exists(picture), c.pictureStays);
    EXPECT_EQ(pictureAtNotice, c.pictureStays) << "the picture as the host hears of the new state";
  }
}

TEST(NetletDownloadList, TheLastPartOfAGroupFinishesItAndTheRecordNamesMakeSafeFiles) {
  vextest::TempDir dir;
  Notified notified;
  DownloadList list(notified.Sink());
  list.UseFolder(dir.path());
  // Two downloading parts of one group, numbered from 1. They share the start time that the
  // finished record is expected to take over.
  for (uint32_t part = 1; part <= 2; ++part) {
    DownloadRecord record = Named(part == 1 ? "p1" : "p2", kRecordDownloading);
    record.nRecordKind = 1;
    record.fileIndex = part;
    record.fileCount = 2;
    record.dwGroupStart = 1700000000;
    CopyText(record.achGroupName, "group");
    list.SetWaiting(record);
  }
  DownloadRecord previous{};
  // Asked for part 2, the search gives the part numbered just below it, which is p1.
  ASSERT_TRUE(list.FindPreviousPart("group", 2, &previous));
  EXPECT_EQ(FieldText(previous.achRecordID), "p1");
  list.SetFinish("p2");
  DownloadRecord out{};
  EXPECT_FALSE(list.FindRecord("p1", &out)) << "the part before the finished one is erased";
  ASSERT_TRUE(list.FindRecord("p2", &out));
  EXPECT_EQ(out.emRecordState, kRecordFinished);
  // The remaining record stands for the whole group, so it starts when the group started, not when
  // its last part did.
  EXPECT_EQ(out.s_tm, 1700000000);
  // No frame was counted in this test, so finishing itself sets the downloaded size to the
  // announced one.
  EXPECT_EQ(out.dwDownSize, out.dwFileSize);

  DownloadRecord hostile = Named("../../etc/x");
  CopyText(hostile.achSavePath, dir.path());
  CopyText(hostile.achFileName, "../../escape");
  CopyText(hostile.achShowName, "/tmp/evil.mp4");
  // Id, file name and show name all contain path separators here, and the side paths are built
  // from them.
  const SidePaths paths = SidePathsOf(hostile);
  for (const std::string& path : {paths.video, paths.g711Index, paths.aac, paths.mp4, paths.overlay}) {
    // A reverse search limited to position 0 tests whether the path begins with the save folder.
    EXPECT_EQ(path.rfind(dir.path(), 0), 0u) << path;
    // No further separator may follow the folder, so the file lies directly in it and not in a
    // directory below.
    EXPECT_EQ(path.find('/', dir.path().size()), std::string::npos) << path;
  }
}

}  // namespace
}  // namespace netlet
