// The listening-audio store: tymbr.db byte for byte, damaged and foreign
// files, the account it belongs to, the clip lists, and the keyword match of
// the search boxes.
#include <gtest/gtest.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "playback/tymbr_cache.h"
#include "testkit/fake_hublet.h"
#include "base/helpers/pinyin_search.h"

namespace {

// The text is 17 characters, written with a zero byte after each as UTF-16LE text, so it fills
// bytes 0 to 33. The rest up to 64 stays zero, and the first record starts at byte 64.
std::string TymbrTestHeader() {
  std::string header;
  for (char c : std::string("Tymbr Version 3.0")) {
    header += c;
    header += '\0';
  }
  header.resize(64, '\0');
  return header;
}

// The camera sits at byte 0 and its audio device at byte 128, with zeros behind both. Replacing as
// many bytes as the text is long keeps the record at 256 bytes, provided that neither text is
// longer than 128.
std::string TymbrTestRecord(const std::string& camera, const std::string& audio) {
  std::string record(256, '\0');
  record.replace(0, camera.size(), camera);
  record.replace(128, audio.size(), audio);
  return record;
}

// A file that cannot be opened gives an empty string, so a missing tymbr.db shows up as a failed
// comparison and not as an exception.
std::string TymbrTestFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void TymbrTestWrite(const std::filesystem::path& path, const std::string& bytes) {
  // SetUp removes the account's folder, so it has to be made again before a file can be put there.
  std::filesystem::create_directories(path.parent_path());
  // The stream is a temporary that closes at the end of this statement, so the bytes are on file
  // before a test constructs its cache.
  std::ofstream(path, std::ios::binary) << bytes;
}

SdkTymbrAudioItem TymbrTestClip(const char* id, int32_t start, int32_t end, int32_t offset = 0, const char* url = "") {
  SdkTymbrAudioItem clip{};
  std::strcpy(clip.id, id);
  clip.start_time = start;
  clip.end_time = end;
  // The offset travels in file_size; the join test reads it back from there.
  clip.file_size = offset;
  std::strcpy(clip.url, url);
  return clip;
}

// The spans keep the order of the list, so comparing them checks the sorting as well as the times.
std::vector<std::pair<int32_t, int32_t>> TymbrTestSpans(const std::vector<SdkTymbrAudioItem>& clips) {
  std::vector<std::pair<int32_t, int32_t>> spans;
  for (const auto& clip : clips) spans.emplace_back(clip.start_time, clip.end_time);
  return spans;
}

class FrontdeskTymbrCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeHublet::Get().Reset();
    // Bindings outlive the process in tymbr.db, so files left by an earlier test or run would
    // otherwise be loaded as this test's own.
    for (const char* account : {"tymbr-alice", "tymbr-bob"}) std::filesystem::remove_all(UserFolder(account));
    SignIn("tymbr-alice");
  }
  // The object behind GetTymbrCache() is shared by the tests of the process, so it is dropped here
  // before the next one starts.
  void TearDown() override { ResetTymbrCache(); }
  // No login is run: the account is just the name in the fake's last login parameters, cleared
  // first so that nothing of the previous one stays. UserFolder must be given the same name to
  // find the files.
  static void SignIn(const char* account) {
    FakeHublet::Get().login().lastLogin = SdkLoginParam{};
    std::strcpy(FakeHublet::Get().login().lastLogin.achUser, account);
  }
  static std::filesystem::path UserFolder(const std::string& account) {
    return vexbase::DataFolder() + "Users/" + account;
  }
  static std::filesystem::path FileOf(const std::string& account) { return UserFolder(account) / "tymbr.db"; }
};

TEST_F(FrontdeskTymbrCacheTest, TheFileHoldsTheHeaderThenOneRecordPerCameraInByteOrder) {
  // 126 letters and a two-byte character: the cut to 127 bytes keeps the
  // letters and drops the whole character.
  const std::string longSerial = std::string(126, 'x') + "\xC3\xA9";
  {
    TymbrCache cache;
    // The cameras are bound out of order and cam-b twice. The file must still list a, b, c, with
    // audio-3 in the single record of cam-b.
    cache.SetAudioDevice("cam-b", "audio-2");
    cache.SetAudioDevice("cam-a", "audio-1");
    cache.SetAudioDevice("cam-c", longSerial);
    cache.SetAudioDevice("cam-b", "audio-3");
    EXPECT_TRUE(cache.written());
  }
  const std::string expected = TymbrTestHeader() + TymbrTestRecord("cam-a", "audio-1") +
                               TymbrTestRecord("cam-b", "audio-3") + TymbrTestRecord("cam-c", std::string(126, 'x'));
  EXPECT_EQ(TymbrTestFileBytes(FileOf("tymbr-alice")), expected);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(UserFolder("tymbr-alice")),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file is left beside it

  // A new object has no bindings of its own, so these answers come from the file. The long serial
  // comes back as it was cut, and an unknown camera gives an empty string.
  TymbrCache reread;
  EXPECT_EQ(reread.GetAudioDevice("cam-b"), "audio-3");
  EXPECT_EQ(reread.GetAudioDevice("cam-c"), std::string(126, 'x'));
  EXPECT_EQ(reread.GetAudioDevice("cam-z"), "");
}

TEST_F(FrontdeskTymbrCacheTest, ASaveThatCannotWriteKeepsTheLastWholeFile) {
  TymbrCache cache;
  cache.SetAudioDevice("cam-1", "audio-1");
  // The file is read while the cache still lives, so this relies on SetAudioDevice saving at once
  // and not in a destructor.
  const std::string whole = TymbrTestFileBytes(FileOf("tymbr-alice"));
  // The temporary file cannot be made where a folder of its name stands.
  std::filesystem::path blocked = FileOf("tymbr-alice");
  // The operator += extends the file name itself to tymbr.db.tmp, where /= would name an entry
  // below tymbr.db.
  blocked += ".tmp";
  std::filesystem::create_directories(blocked);
  TymbrCache failing;
  failing.SetAudioDevice("cam-2", "audio-2");
  // A failed save shows only in written(): the new binding still answers from memory, while the
  // file keeps the bytes it had with cam-1 alone.
  EXPECT_FALSE(failing.written());
  EXPECT_EQ(failing.GetAudioDevice("cam-2"), "audio-2");
  EXPECT_EQ(TymbrTestFileBytes(FileOf("tymbr-alice")), whole);
}

TEST_F(FrontdeskTymbrCacheTest, ACutOffLastRecordIsIgnoredAndTheLaterOfTwoRecordsWins) {
  // That is 64 + 3 * 256 + 100 = 932 bytes, so three whole records and a rest of 100 bytes that is
  // too short for a fourth.
  const std::string bytes = TymbrTestHeader() + TymbrTestRecord("cam-1", "first") + TymbrTestRecord("cam-2", "other") +
                            TymbrTestRecord("cam-1", "second") + std::string(100, 'q');
  TymbrTestWrite(FileOf("tymbr-alice"), bytes);
  TymbrCache cache;
  EXPECT_EQ(cache.GetAudioDevice("cam-1"), "second");
  EXPECT_EQ(cache.GetAudioDevice("cam-2"), "other");
  // If the rest were taken as a record, its 100 letters would be a camera name; the empty answer
  // shows that it was not.
  EXPECT_EQ(cache.GetAudioDevice(std::string(100, 'q')), "");
  // Loading and looking up leave the file alone, even with a doubled camera and a cut tail in it.
  EXPECT_EQ(TymbrTestFileBytes(FileOf("tymbr-alice")), bytes);

  // The next save writes the file anew from the bindings in memory: one record for cam-1 with its
  // later value, and no tail, 832 bytes in all.
  cache.SetAudioDevice("cam-3", "third");
  EXPECT_EQ(TymbrTestFileBytes(FileOf("tymbr-alice")), TymbrTestHeader() + TymbrTestRecord("cam-1", "second") +
                                                           TymbrTestRecord("cam-2", "other") +
                                                           TymbrTestRecord("cam-3", "third"));
}

TEST_F(FrontdeskTymbrCacheTest, AShortOrForeignHeaderDeletesTheFile) {
  std::string otherVersion = TymbrTestHeader();
  // The character '3' is number 14 counted from zero, so its low byte is at 2 * 14 = 28.
  otherVersion[28] = '2';  // "Tymbr Version 2.0"
  std::string longerText = TymbrTestHeader();
  // Byte 34 is the first one after the 17 characters. Setting it makes the text longer, so
  // comparing just the known beginning would wrongly accept this file.
  longerText[34] = '1';  // "Tymbr Version 3.01"
  // The sizes are 0, 63 (one byte short of a header) and three times 64 + 256 = 320, where the
  // header is complete but its text differs.
  const std::string cases[] = {
      "",
      TymbrTestHeader().substr(0, 63),
      otherVersion + TymbrTestRecord("cam-1", "audio"),
      longerText + TymbrTestRecord("cam-1", "audio"),
      std::string(64, '\0') + TymbrTestRecord("cam-1", "audio"),
  };
  for (const std::string& bytes : cases) {
    TymbrTestWrite(FileOf("tymbr-alice"), bytes);
    TymbrCache cache;
    // The lookup stands before the check for the file, so the test holds whether the file is
    // loaded on construction or on first use.
    EXPECT_EQ(cache.GetAudioDevice("cam-1"), "") << bytes.size();
    EXPECT_FALSE(std::filesystem::exists(FileOf("tymbr-alice"))) << bytes.size();
  }
}

TEST_F(FrontdeskTymbrCacheTest, AnotherAccountNeverSeesOrWritesTheBindingsOfTheLast) {
  GetTymbrCache().SetAudioDevice("cam-1", "alice-audio");
  GetTymbrCache().MergeAudio("cam-1", {TymbrTestClip("clip", 10, 20)});
  ResetTymbrCache();  // logout
  SignIn("tymbr-bob");
  std::vector<SdkTymbrAudioItem> clips;
  // Clip lists are gone after the reset, and the binding of cam-1 stays behind in alice's own
  // file, where bob's cache does not look.
  EXPECT_EQ(GetTymbrCache().GetAudio("cam-1", clips), 0);
  EXPECT_EQ(GetTymbrCache().GetAudioDevice("cam-1"), "");
  GetTymbrCache().SetAudioDevice("cam-2", "bob-audio");
  EXPECT_EQ(TymbrTestFileBytes(FileOf("tymbr-bob")), TymbrTestHeader() + TymbrTestRecord("cam-2", "bob-audio"));
  EXPECT_EQ(TymbrTestFileBytes(FileOf("tymbr-alice")), TymbrTestHeader() + TymbrTestRecord("cam-1", "alice-audio"));

  // A change of account that skipped the logout is followed as well.
  SignIn("tymbr-alice");
  // No reset comes before this call, so GetTymbrCache() itself has to notice the new account and
  // load its file; bob's cam-2 must not answer.
  EXPECT_EQ(GetTymbrCache().GetAudioDevice("cam-2"), "");
  EXPECT_EQ(GetTymbrCache().GetAudioDevice("cam-1"), "alice-audio");
  GetTymbrCache().SetAudioDevice("cam-3", "alice-more");
  // Alice's earlier cam-1 is still there beside the new record, so her file was loaded before it
  // was rewritten.
  EXPECT_EQ(TymbrTestFileBytes(FileOf("tymbr-alice")), TymbrTestHeader() + TymbrTestRecord("cam-1", "alice-audio") +
                                                           TymbrTestRecord("cam-3", "alice-more"));
  EXPECT_EQ(TymbrTestFileBytes(FileOf("tymbr-bob")), TymbrTestHeader() + TymbrTestRecord("cam-2", "bob-audio"));
}

TEST_F(FrontdeskTymbrCacheTest, ClipsOfOneIdThatTouchAreJoinedAndOthersAddedInStartOrder) {
  using Spans = std::vector<std::pair<int32_t, int32_t>>;
  struct Case {
    const char* what;
    std::vector<SdkTymbrAudioItem> added;
    Spans spans;
  };
  // The spans count whole seconds with both ends included. After 100-200, a start at 201 leaves no
  // gap and joins to 100-250, but 202 leaves second 201 uncovered and stays a clip of its own.
  const Case cases[] = {
      {"adjoins the end", {TymbrTestClip("b", 201, 250)}, {{50, 80}, {100, 250}}},
      {"adjoins the start", {TymbrTestClip("b", 60, 99)}, {{50, 80}, {60, 200}}},
      {"overlaps", {TymbrTestClip("b", 150, 300)}, {{50, 80}, {100, 300}}},
      {"two seconds apart", {TymbrTestClip("b", 202, 250)}, {{50, 80}, {100, 200}, {202, 250}}},
      {"other id", {TymbrTestClip("c", 10, 20)}, {{10, 20}, {50, 80}, {100, 200}}},
  };
  for (const Case& c : cases) {
    TymbrCache cache;
    // The later clip is passed first, so the expected spans also show that the list is put in
    // start order.
    cache.MergeAudio("dev", {TymbrTestClip("b", 100, 200, 7, "old"), TymbrTestClip("a", 50, 80)});
    cache.MergeAudio("dev", c.added);
    std::vector<SdkTymbrAudioItem> clips;
    cache.GetAudio("dev", clips);
    EXPECT_EQ(TymbrTestSpans(clips), c.spans) << c.what;
  }

  // Joining alone keeps the order; the joined clip takes the url, and the
  // earlier start takes the offset with it.
  TymbrCache cache;
  cache.MergeAudio("dev", {TymbrTestClip("b", 100, 200, 7, "old"), TymbrTestClip("a", 50, 80)});
  cache.MergeAudio("dev", {TymbrTestClip("a", 300, 400)});
  cache.MergeAudio("dev", {TymbrTestClip("b", 40, 150, 9, "new")});
  std::vector<SdkTymbrAudioItem> clips;
  ASSERT_EQ(cache.GetAudio("dev", clips), 3);
  // Clip b grows from 100-200 to 40-200 and keeps its second place, although it now starts before
  // 50. Code that reads the list cannot count on sorted starts after a join.
  EXPECT_EQ(TymbrTestSpans(clips), (Spans{{50, 80}, {40, 200}, {300, 400}}));
  EXPECT_STREQ(clips[1].url, "new");
  EXPECT_EQ(clips[1].file_size, 9);
}

TEST_F(FrontdeskTymbrCacheTest, RangesNeedMoreThanATouchAndClearingKeepsOrDropsLists) {
  TymbrCache cache;
  cache.MergeAudio("dev", {TymbrTestClip("a", 100, 200), TymbrTestClip("b", 300, 400)});
  // A clip counts if it starts before the range ends and ends after the range starts, so 200-300
  // misses both clips and 199-301 finds both. A range without length finds nothing, even at 150
  // inside the first clip.
  const struct {
    uint32_t from, to;
    int count;
  } ranges[] = {{150, 150, 0}, {200, 300, 0}, {0, 100, 0}, {199, 301, 2}, {0, 1000, 2}, {350, 360, 1}};
  // The list starts with a foreign clip, and the first range finds none, so the size check proves
  // that the list is emptied and not just added to.
  std::vector<SdkTymbrAudioItem> clips{TymbrTestClip("stale", 1, 2)};
  for (const auto& range : ranges) {
    EXPECT_EQ(cache.GetAudioInRange("dev", clips, range.from, range.to), range.count) << range.from << "-" << range.to;
    EXPECT_EQ(clips.size(), static_cast<size_t>(range.count));
  }
  cache.MergeAudio("other", {TymbrTestClip("c", 1, 5)});
  cache.ClearAudio("dev");
  EXPECT_EQ(cache.GetAudio("dev", clips), 0);
  EXPECT_EQ(cache.GetAudio("other", clips), 1);
  cache.MergeAudio("dev", {TymbrTestClip("d", 9, 10)});
  EXPECT_EQ(cache.GetAudio("dev", clips), 1);
  // An empty serial clears the lists of all devices, here both dev and other.
  cache.ClearAudio("");
  EXPECT_EQ(cache.GetAudio("other", clips), 0);
  EXPECT_EQ(cache.GetAudio("dev", clips), 0);
}

TEST_F(FrontdeskTymbrCacheTest, KeywordsAreTextsAndNoKeywordBreaksTheMatch) {
  struct Case {
    const wchar_t* name;
    const wchar_t* keyword;
    bool match;
  };
  // Several names would give another result if the keyword were a regular expression: a+b would
  // match aab but not a+b, and a lone [ would not even compile.
  const Case cases[] = {
      {L"", L"*", false},
      {L"", L"store", false},
      {L"Store (East)", L"(East)", true},
      {L"Store East", L"(East)", false},
      {L"a+b", L"a+b", true},
      {L"aab", L"a+b", false},
      {L"x[1", L"[", true},
      {L"x1", L"[", false},
      {L"price $5", L"$5", true},
      {L"a{2}", L"{2}", true},
      {L"aa", L"a{2}", false},
      {L"back\\slash", L"\\", true},
      {L"a|b", L"|", true},
      {L"ab", L"|", false},
      {L"^top", L"^t", true},
  };
  for (const Case& c : cases) {
    bool match = false;
    // The call is made inside the macro so that a throwing keyword fails just its own row and the
    // table goes on; match then still holds false.
    EXPECT_NO_THROW(match = IsSearchMatch(c.name, c.keyword)) << vexbase::WideToUtf8(c.keyword);
    EXPECT_EQ(match, c.match) << vexbase::WideToUtf8(c.name) << " / " << vexbase::WideToUtf8(c.keyword);
  }
}

}  // namespace
