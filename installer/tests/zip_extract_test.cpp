/*
 * Runs ExtractZipArchive and IsSafeRelativePath on entry names and archives that must be refused
 * in part or in whole. Four of the tests build an archive in a temporary folder, extract it into
 * `out`, and then check the false result, what the callback collected and what is on disk. Two of
 * these alter the central directory in memory, so the changed bytes have to be written back before
 * extraction, which reads the archive by path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vexor/base/folders.h>
#include <vexor/testsupport/temp_dir.h>

#include "installer_test_support.h"
#include "zip_extract.h"
#include "zip_write.h"

namespace {

using installertest::MakeZip;

// The rule is stricter than staying inside the folder: empty and "." components, backslashes and
// colons are refused even where the path would not leave it, while one trailing slash is accepted
// because folder entries end that way.
TEST(InstallerZipTest, EntryNamesThatLeaveTheFolderAreRefused) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {{"targetdir/", true},         {"targetdir/vexor", true},     {"targetdir/ResCfg/a.xml", true},
               {"../escape", false},         {"targetdir/../../x", false},  {"/etc/passwd", false},
               {"targetdir//x", false},      {"targetdir/./x", false},      {"targetdir\\..\\x", false},
               {"", false},                  {"targetdir/a:b", false},      {"..", false}};
  for (const Case& c : cases) EXPECT_EQ(vexbase::IsSafeRelativePath(c.name), c.safe) << c.name;
}

TEST(InstallerZipTest, UnsafeEntriesAreRefusedAndNamedWhileTheRestIsExtracted) {
  vextest::TempDir temp;
  const std::string archive = temp.File("payload.zip");
  {
    ZipArchiveWriter writer(archive);
    writer.AddFolder("targetdir/");
    writer.Add("targetdir/vexor", "program", 0755);
    writer.Add("../outside.txt", "escaped");
    writer.Add("/tmp/absolute-from-zip.txt", "escaped");
    // S_IFLNK in the mode makes this a symbolic link entry, whose content is the link's target
    // path.
    writer.Add("targetdir/link", temp.File("outside-target"), 0777, S_IFLNK);
    writer.Add("targetdir/ResCfg/a.xml", "<Window/>");
    ASSERT_TRUE(writer.Close());
  }
  ::mkdir(temp.File("out").c_str(), 0755);
  std::vector<std::string> failed;
  EXPECT_FALSE(ExtractZipArchive(temp.File("out"), archive, [&](const std::string& name) { failed.push_back(name); }));
  // The vector comparison also fixes the order: refused names arrive in archive order, each once.
  EXPECT_EQ(failed, (std::vector<std::string>{"../outside.txt", "/tmp/absolute-from-zip.txt", "targetdir/link"}));
  EXPECT_EQ(vextest::ReadFile(temp.File("out/targetdir/vexor")), "program");
  EXPECT_EQ(vextest::ReadFile(temp.File("out/targetdir/ResCfg/a.xml")), "<Window/>");
  struct stat info{};
  EXPECT_NE(::lstat(temp.File("outside.txt").c_str(), &info), 0);
  EXPECT_NE(::lstat("/tmp/absolute-from-zip.txt", &info), 0);
  // lstat looks at the link itself. The target is never created, so stat would fail even if the
  // link had been extracted, and the check would prove nothing.
  EXPECT_NE(::lstat(temp.File("out/targetdir/link").c_str(), &info), 0);
  ASSERT_EQ(::stat(temp.File("out/targetdir/vexor").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST(InstallerZipTest, AFolderReplacedByALinkIsNotWrittenThrough) {
  vextest::TempDir temp;
  ::mkdir(temp.File("out").c_str(), 0755);
  ::mkdir(temp.File("elsewhere").c_str(), 0755);
  // The link has to exist before extraction, so that `targetdir` already resolves to a folder
  // outside `out`.
  ASSERT_EQ(::symlink(temp.File("elsewhere").c_str(), temp.File("out/targetdir").c_str()), 0);
  MakeZip(temp.File("p.zip"), {{"targetdir/", ""}, {"targetdir/vexor", "program"}});
  std::vector<std::string> failed;
  EXPECT_FALSE(ExtractZipArchive(temp.File("out"), temp.File("p.zip"), [&](const std::string& n) { failed.push_back(n); }));
  // Both entries count as failed: the folder entry that meets the link, and the file that would be
  // written through it.
  EXPECT_EQ(failed.size(), 2u);
  EXPECT_EQ(vextest::ReadFile(temp.File("elsewhere/vexor")), "");
}

// The central directory's record of the entry `name`: its stated
// compressed (offset 20) and uncompressed (offset 24) sizes are rewritten.
void StateEntrySizes(std::string* archive, const std::string& name, uint32_t compressed, uint32_t uncompressed) {
  size_t at = archive->find("PK\x01\x02");
  // A central record has 46 fixed bytes before its name. Only name.size() characters are compared,
  // so a longer name that begins with `name` would match too.
  while (at != std::string::npos && archive->compare(at + 46, name.size(), name) != 0)
    at = archive->find("PK\x01\x02", at + 4);
  // A fatal assertion in a helper returns from the helper only; the calling test carries on with
  // the archive unchanged.
  ASSERT_NE(at, std::string::npos) << name;
  // Zip numbers are little-endian, lowest byte first: 0x7FFFFFF0 is stored as F0 FF FF 7F.
  for (int i = 0; i < 4; ++i) {
    (*archive)[at + 20 + i] = static_cast<char>(compressed >> (8 * i));
    (*archive)[at + 24 + i] = static_cast<char>(uncompressed >> (8 * i));
  }
}

// A stated size the archive cannot hold (more compressed bytes than the
// file has, or more output than deflate can make of them) is refused before
// anything is written; the honest entries beside it are extracted.
TEST(InstallerZipTest, EntriesStatingSizesTheArchiveCannotHoldAreRefused) {
  struct Case {
    const char* what;
    uint32_t compressed;  // 0: as written
    uint32_t uncompressed;
  } cases[] = {{"an output beyond deflate's ratio", 0, 0x7FFFFFFF},
               {"compressed bytes beyond the file", 0x7FFFFFF0, 0x7FFFFFF0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vextest::TempDir temp;
    std::string bytes = MakeZip(temp.File("p.zip"), {{"zeros.bin", std::string(1 << 20, '\0')}, {"kept.txt", "kept"}});
    // The first record is taken to be that of zeros.bin, so that entry must stay first in the
    // list.
    const size_t record = bytes.find("PK\x01\x02");
    ASSERT_NE(record, std::string::npos);
    uint32_t written = 0;
    // Reads from the highest byte down. Without the unsigned char cast, a byte of 0x80 or more
    // could be sign-extended and set all the higher bits.
    for (int i = 3; i >= 0; --i) written = (written << 8) | static_cast<unsigned char>(bytes[record + 20 + i]);
    StateEntrySizes(&bytes, "zeros.bin", c.compressed ? c.compressed : written, c.uncompressed);
    vextest::WriteFile(temp.File("p.zip"), bytes);
    ::mkdir(temp.File("out").c_str(), 0755);
    std::vector<std::string> failed;
    EXPECT_FALSE(ExtractZipArchive(temp.File("out"), temp.File("p.zip"), [&](const std::string& n) { failed.push_back(n); }));
    EXPECT_EQ(failed, std::vector<std::string>{"zeros.bin"});
    struct stat info{};
    EXPECT_NE(::lstat(temp.File("out/zeros.bin").c_str(), &info), 0);
    EXPECT_EQ(vextest::ReadFile(temp.File("out/kept.txt")), "kept");
  }
}

// Entries whose records all point at the one compressed entry of the
// archive: each alone is plausible, together they would write many times
// what the archive can hold. The first is extracted, the copies refused.
TEST(InstallerZipTest, EntriesSharingOneEntrysBytesCannotMultiplyTheOutput) {
  vextest::TempDir temp;
  const std::vector<std::string> names = {"a.bin", "b.bin", "c.bin", "d.bin"};
  std::vector<installertest::PayloadEntry> entries = {{names[0], std::string(1 << 20, '\0')}};
  // The one-byte contents only give each name a record of its own to be redirected below.
  for (size_t i = 1; i < names.size(); ++i) entries.push_back({names[i], "x"});
  std::string bytes = MakeZip(temp.File("p.zip"), entries);
  std::vector<size_t> records;
  for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4))
    records.push_back(at);
  // A signature occurring by chance in compressed data would add a false record; the count catches
  // that before anything is patched.
  ASSERT_EQ(records.size(), names.size());
  for (size_t i = 1; i < records.size(); ++i) {
    // Bytes 8 to 27 are copied; the name length at 28 stays, so each record keeps its own name.
    // Replacing equal lengths keeps the collected offsets valid.
    bytes.replace(records[i] + 8, 20, bytes, records[0] + 8, 20);   // flags, method, time, CRC and sizes
    bytes.replace(records[i] + 42, 4, bytes, records[0] + 42, 4);  // the local header's offset
  }
  vextest::WriteFile(temp.File("p.zip"), bytes);
  ::mkdir(temp.File("out").c_str(), 0755);
  std::vector<std::string> failed;
  EXPECT_FALSE(ExtractZipArchive(temp.File("out"), temp.File("p.zip"), [&](const std::string& n) { failed.push_back(n); }));
  EXPECT_EQ(failed, std::vector<std::string>(names.begin() + 1, names.end()));
  EXPECT_EQ(vextest::ReadFile(temp.File("out/a.bin")).size(), 1u << 20);
  struct stat info{};
  EXPECT_NE(::lstat(temp.File("out/b.bin").c_str(), &info), 0);
}

TEST(InstallerZipTest, AMissingOrDamagedArchiveFails) {
  vextest::TempDir temp;
  const auto ignore = [](const std::string&) {};
  EXPECT_FALSE(ExtractZipArchive(temp.path(), temp.File("none.zip"), ignore));
  // The text starts with a local header signature, so a look at the first four bytes alone would
  // not reject it.
  vextest::WriteFile(temp.File("bad.zip"), "PK\x03\x04 not an archive");
  EXPECT_FALSE(ExtractZipArchive(temp.path(), temp.File("bad.zip"), ignore));
}

}  // namespace
