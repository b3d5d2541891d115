// The record-download task as the client initialises and reads it: the
// bytes at their offsets in the record client's record, and the key bound
// of the record-stream calls.
#include <gtest/gtest.h>
#include <netlet/netlet.h>

#include <cstring>

#include "playback/downloads/download_record_init.h"

namespace {

// Pins the byte layout of DownloadRecord and the length limits of the UTF-8 keys. The two record
// tests start from InitDownloadRecord and go around the struct's member names: DownloadFieldAt
// copies a value out at a numeric offset, so a moved or resized field fails even when the writer
// and the reader still agree with each other. The last test checks where long keys are cut.
template <class T>
T DownloadFieldAt(const DownloadRecord& record, size_t offset) {
  T value{};
  // Copying bytes avoids reading through a misaligned or wrongly typed pointer. Nothing checks the
  // bounds: offset plus sizeof(T) must stay inside the record.
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&record) + offset, sizeof(T));
  return value;
}

TEST(FrontdeskDownloadRecord, InitialisationZeroesTheTaskAndSetsItsFixedFields) {
  DownloadRecord record;
  // Filled with non-zero bytes first, so that a byte the initialiser skips is counted below.
  std::memset(&record, 0xAB, sizeof(record));
  ASSERT_EQ(InitDownloadRecord(&record), &record);
  const struct {
    size_t offset;
    int32_t value;
  } fixed[] = {{4236, 1}, {4240, 1}, {4244, 16}, {4248, 8000}, {4320, -1}, {4352, -1}};
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  size_t nonZero = 0;
  for (size_t i = 0; i < sizeof(record); ++i) nonZero += bytes[i] != 0 ? 1 : 0;
  for (const auto& field : fixed) {
    SCOPED_TRACE(field.offset);
    EXPECT_EQ(DownloadFieldAt<int32_t>(record, field.offset), field.value);
  }
  // 8000 is 0x1F40, two non-zero bytes, and each -1 fills four; with 1, 1 and 16 that makes 13 in
  // the whole record.
  EXPECT_EQ(nonZero, 1u + 1 + 1 + 2 + 4 + 4) << "only those fields hold set bytes";
}

TEST(FrontdeskDownloadRecord, TheViewWritesAndReadsEachFieldAtItsOffset) {
  RecordTaskView view;
  view.kind = 1;
  view.partIndex = 3;
  view.partCount = 4;
  view.partStart = 1765900000;
  view.partEnd = 1765903600;
  view.sourceType = 5;
  view.state = 6;
  view.recordId = "rec-1";
  view.groupKey = "group-1";
  view.showName = "north.mp4";
  view.folder = "/tmp/x/";
  // Needs more than 32 bits: a size cut to its low half would read back as 0x10.
  view.fileSize = 0x1'0000'0010ull;
  view.deviceType = 28181;
  view.start = 1765900000;
  view.end = 1765903600;
  view.finish = 1765904000;
  view.downloaded = 777;
  view.speed = 4096;
  DownloadRecord record;
  WriteRecordTask(view, InitDownloadRecord(&record));
  EXPECT_EQ(DownloadFieldAt<int32_t>(record, 0), 1);
  EXPECT_EQ(DownloadFieldAt<int32_t>(record, 4), 3);
  EXPECT_EQ(DownloadFieldAt<int32_t>(record, 8), 4);
  EXPECT_EQ(DownloadFieldAt<int32_t>(record, 12), 1765900000);
  EXPECT_EQ(DownloadFieldAt<int32_t>(record, 16), 1765903600);
  EXPECT_EQ(DownloadFieldAt<int32_t>(record, 224), 5);
  EXPECT_EQ(DownloadFieldAt<int32_t>(record, 356), 6);
  EXPECT_STREQ(reinterpret_cast<const char*>(&record) + 360, "rec-1");
  EXPECT_STREQ(reinterpret_cast<const char*>(&record) + 872, "group-1");
  EXPECT_STREQ(reinterpret_cast<const char*>(&record) + 1384, "north.mp4");
  EXPECT_STREQ(reinterpret_cast<const char*>(&record) + 2164, "/tmp/x/");
  EXPECT_EQ(DownloadFieldAt<uint64_t>(record, 4216), 0x1'0000'0010ull);
  EXPECT_EQ(DownloadFieldAt<int32_t>(record, 4232), 28181);
  EXPECT_EQ(DownloadFieldAt<int64_t>(record, 4256), 1765900000);
  EXPECT_EQ(DownloadFieldAt<int64_t>(record, 4264), 1765903600);
  EXPECT_EQ(DownloadFieldAt<int64_t>(record, 4280), 1765904000);
  EXPECT_EQ(DownloadFieldAt<uint64_t>(record, 4288), 777u);
  EXPECT_EQ(DownloadFieldAt<uint32_t>(record, 4296), 4096u);
  const RecordTaskView back = ReadRecordTask(record);
  EXPECT_EQ(back.groupKey, "group-1");
  EXPECT_EQ(back.partEnd, 1765903600);
  EXPECT_EQ(back.speed, 4096u);
}

TEST(FrontdeskDownloadRecord, KeysAreCutOnACharacterBoundaryToTheRecordIdField) {
  const std::wstring ascii(600, L'a');
  EXPECT_EQ(DownloadKeyUtf8(ascii).size(), 511u);
  // 510 ASCII bytes, then a three-byte character that would end at 513.
  const std::wstring wide = std::wstring(510, L'b') + L"\u4E2D" + L"c";
  // 510 + 3 passes the 511 bytes allowed; the final c alone would fit, but nothing after the cut
  // is kept.
  EXPECT_EQ(DownloadKeyUtf8(wide), std::string(510, 'b')) << "the character is left out whole";
  const SdkDownloadUrlRecord url = UrlTaskWithKey(std::wstring(126, L'k') + L"\u4E2D");
  // The URL task's key is shorter: 126 + 3 = 129 bytes do not fit, so the last character is
  // dropped whole.
  EXPECT_EQ(std::string(url.achKey), std::string(126, 'k'));
  EXPECT_EQ(url.nState, 0);
}

}  // namespace
