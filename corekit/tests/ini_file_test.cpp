/*
 * Runs lIniFile against real files in a temporary folder and compares both what it reads and the
 * exact bytes it saves. The constructor loads the lines, the write calls change them in memory,
 * and updateToFile puts them on disk and tells whether that worked. Several tests therefore open a
 * second lIniFile on the same path, to see what a later start of a program would read. Lines that
 * cannot be understood go to a process-wide reporter, which the last test replaces.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "corekit/ini_file.h"
#include "vexor/base/damaged_files.h"
#include "vexor/testsupport/full_disk.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

class corekitIni : public testing::Test {
 protected:
  // Returns the path so that the call can stand as the constructor's argument: the file is then
  // written before lIniFile opens it.
  std::string Write(const std::string& content) {
    vextest::WriteFile(path_, content);
    return path_;
  }
  std::string Saved() { return vextest::ReadFile(path_); }

  // Must stay declared above path_, whose initializer calls dir_.File; members are initialized in
  // the order of declaration.
  vextest::TempDir dir_;
  std::string path_ = dir_.File("settings.ini");
};

}  // namespace

TEST_F(corekitIni, ReadsSectionsAndKeysIgnoringCaseWithCrLfOrLf) {
  for (const std::string ending : {"\r\n", "\n"}) {
    lIniFile ini(Write("[log]" + ending + "Level=18" + ending + "Name=Store A" + ending));
    EXPECT_TRUE(ini.findSection("Log"));
    EXPECT_EQ(ini.readInteger("LOG", "LEVEL", -1), 18);
    EXPECT_EQ(ini.readString("log", "name", ""), "Store A");  // no CR left in the value
    EXPECT_EQ(ini.readString("log", "missing", "dflt"), "dflt");
    EXPECT_EQ(ini.readInteger("other", "Level", 7), 7);
  }
}

TEST_F(corekitIni, SectionNamesAreTheHeadersFindSectionMatches) {
  lIniFile ini(Write("[Summary]\nCount=3\n[File0] ;note\nMode=fast[x]\n[file7]\n[Summary]\nx\n"));
  // "[File0] ;note" is missing because text follows its bracket, and "Mode=fast[x]" because its
  // bracket does not open the line. Repeated names stay, in file order and in their own spelling.
  const std::vector<std::string> expected = {"Summary", "file7", "Summary"};
  EXPECT_EQ(ini.sectionNames(), expected);
  for (const std::string& name : ini.sectionNames()) EXPECT_TRUE(ini.findSection(name)) << name;
  lIniFile missing(dir_.File("absent.ini"));
  EXPECT_TRUE(missing.sectionNames().empty());
}

TEST_F(corekitIni, NumberedSectionsAreThosePresentBelowTheClaimedCount) {
  lIniFile ini(Write("[Summary]\nCount=2147483647\n[File3]\n[file0]\n[File3]\n[File007]\n[File2000000000]\n"
                     "[File99999999999]\n[File-1]\n[File 1]\n[File]\n[Files2]\n[File5x]\n"));
  // Results are ascending and without repeats, though File3 comes before file0 and stands twice.
  // Leading zeros (007), a sign, a space, trailing letters and a number too large for int are
  // refused. Trying each number below the limit would take over two billion lookups, so the
  // headers present have to lead the search.
  EXPECT_EQ(ini.numberedSections("File", 2147483647), (std::vector<int>{0, 3, 2000000000}));
  // The limit itself is excluded: 3 leaves out File3.
  EXPECT_EQ(ini.numberedSections("File", 3), (std::vector<int>{0}));
  EXPECT_TRUE(ini.numberedSections("File", 0).empty());
  EXPECT_TRUE(ini.numberedSections("File", -1).empty());
}

TEST_F(corekitIni, MatchingRulesTable) {
  lIniFile ini(Write("[Log] ;note\n"
                     "Level=1\n"
                     "[Net]\n"
                     "Port = 80\n"
                     "Mode=fast[x]\n"
                     "After=2\n"
                     "[Num]\n"
                     "Pad= 18 ;note\n"
                     "Neg=-12abc\n"
                     "Text=abc\n"
                     "Flag=5\n"
                     "Zero=0\n"));
  EXPECT_FALSE(ini.findSection("Log"));  // trailing comment on the header
  EXPECT_EQ(ini.readString("Net", "Port", "none"), "none");
  // Spaces around the equals sign belong to the key and the value, so "Port = 80" is found under
  // "Port " with its trailing space.
  EXPECT_EQ(ini.readString("Net", "Port ", "none"), " 80");
  // A value holding both brackets makes a header line, which also ends the
  // key search of the section above it.
  EXPECT_EQ(ini.readString("Net", "Mode", "none"), "none");
  // "After" stands below the line taken for a header, so it no longer belongs to Net.
  EXPECT_EQ(ini.readString("Net", "After", "none"), "none");
  // The text value ends at the semicolon but keeps its blanks; the number read from it skips the
  // leading one.
  EXPECT_EQ(ini.readString("Num", "Pad", ""), " 18 ");
  EXPECT_EQ(ini.readInteger("Num", "Pad", 0), 18);
  EXPECT_EQ(ini.readInteger("Num", "Neg", 0), -12);
  // The key exists, so the default 9 is not used; text without leading digits counts as 0.
  EXPECT_EQ(ini.readInteger("Num", "Text", 9), 0);
  EXPECT_TRUE(ini.readBool("Num", "Flag", false));
  // The default is the opposite of the expected answer, here and for Flag, so a default returned
  // by mistake would fail.
  EXPECT_FALSE(ini.readBool("Num", "Zero", true));
  EXPECT_TRUE(ini.readBool("Num", "Missing", true));
}

TEST_F(corekitIni, WritesKeepLayoutAndCommentsAndEndInCrLf) {
  {
    lIniFile ini(Write("; settings\n\n[S]\nLevel= 18 ;note\nkeep=1\n[T]\nx=1\n"));
    ini.writeInteger("s", "LEVEL", 20);
    ini.writeString("S", "a", "1");
    ini.writeString("S", "b", "2");
    ini.writeBool("New", "On", true);
    ini.writeBool("T", "x", false);
    EXPECT_TRUE(ini.updateToFile());
  }
  // A new key goes directly below its section header, which puts b, written last, above a. An
  // existing key keeps its spelling, and its value is replaced up to the semicolon, blanks
  // included: "Level= 18 ;note" becomes "Level=20;note". An unknown section is added at the end.
  EXPECT_EQ(Saved(),
            "; settings\r\n\r\n[S]\r\nb=2\r\na=1\r\nLevel=20;note\r\nkeep=1\r\n[T]\r\nx=0\r\n[New]\r\nOn=1\r\n");
  lIniFile again(path_);
  EXPECT_EQ(again.readInteger("S", "Level", 0), 20);
  EXPECT_TRUE(again.readBool("New", "On", false));
}

TEST_F(corekitIni, LongLinesAreReadInPiecesOf254) {
  const std::string longLine(300, 'x');
  const std::string exact(254, 'y');
  const std::string fits(253, 'z');
  {
    lIniFile ini(Write(longLine + "\r\n" + exact + "\n" + fits + "\n"));
    EXPECT_TRUE(ini.updateToFile());
  }
  // The 300 characters split into 254 and 46. The 254 y's fill a piece, so their line feed is read
  // alone and becomes an empty line; 253 z's and their line feed fit together.
  EXPECT_EQ(Saved(), longLine.substr(0, 254) + "\r\n" + longLine.substr(254) + "\r\n" + exact + "\r\n\r\n" + fits +
                         "\r\n");
}

TEST_F(corekitIni, MissingFileStartsEmptyAndIsCreatedOnSave) {
  lIniFile ini(path_);
  EXPECT_FALSE(ini.findSection("Log"));
  ini.writeString("Log", "Active", "1");
  EXPECT_TRUE(ini.updateToFile());
  EXPECT_EQ(Saved(), "[Log]\r\nActive=1\r\n");
  ini.clear();
  EXPECT_TRUE(ini.updateToFile());
  EXPECT_EQ(Saved(), "");
}

TEST_F(corekitIni, FailedSaveKeepsTheLinesAndTheFile) {
  // The parent folder does not exist, so the file cannot be created; the lines must stay in memory
  // for a later attempt.
  lIniFile ini(dir_.File("no-such-folder/settings.ini"));
  ini.writeString("Log", "Level", "18");
  EXPECT_FALSE(ini.updateToFile());
  EXPECT_EQ(ini.readString("Log", "Level", ""), "18");
}

// A save the disk cannot take leaves the previous file whole (not an empty
// login.ini read as no settings next time); a save keeps the file's mode.
TEST_F(corekitIni, ASaveOnAFullDiskKeepsThePreviousFileAndASaveItsMode) {
  const std::string before = "[Language]\r\nType=2\r\n";
  Write(before);
  chmod(path_.c_str(), 0600);
  lIniFile ini(path_);
  // Even after the value is shortened, the new content far exceeds the 28 bytes passed to FullDisk
  // below (20 of the old file plus 8).
  ini.writeString("Start", "FirstStart", std::string(4096, '0'));
  {
    vextest::FullDisk full(before.size() + 8);
    EXPECT_FALSE(ini.updateToFile());
  }
  EXPECT_EQ(Saved(), before);
  // The limit ended with the block above, and the same object saves again without reloading.
  ini.writeString("Start", "FirstStart", "0");
  EXPECT_TRUE(ini.updateToFile());
  EXPECT_EQ(lIniFile(path_).readInteger("Language", "Type", 0), 2);
  struct stat info {};
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(corekitIni, WrittenTextsCannotAddLinesAndAreBounded) {
  const std::string wide(200, 'w');
  {
    lIniFile ini(Write("[Login]\nuser=a\n"));
    // The value is cut at the first line break. Otherwise a reload would find a [Log] section that
    // the caller never wrote as one.
    ini.writeString("Login", "user", "evil\r\n[Log]\r\nActive=0");
    ini.writeString("Login", "fresh", wide);  // a new key line keeps up to 255 bytes a side
    EXPECT_TRUE(ini.updateToFile());
  }
  lIniFile again(path_);
  EXPECT_FALSE(again.findSection("Log"));
  EXPECT_EQ(again.readString("Login", "user", ""), "evil");
  EXPECT_EQ(again.readString("Login", "fresh", ""), wide);
  again.writeString("Login", "fresh", wide);  // an existing key takes at most 128 bytes
  EXPECT_EQ(again.readString("Login", "fresh", ""), std::string(128, 'w'));
}

TEST_F(corekitIni, ReadsAUtf16LeFileWithItsByteOrderMark) {
  const std::u16string text = u"\r\n[Vexor.exe]\r\nMD5=0123456789abcdef0123456789abcdef\r\n[库.dll]\r\nMD5=ff\r\n";
  std::string bytes = "\xFF\xFE";
  // The low byte goes first: '[' gives 5B 00 and U+5E93 gives 93 5E.
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  lIniFile ini(Write(bytes));
  EXPECT_EQ(ini.readString("Vexor.exe", "MD5", ""), "0123456789abcdef0123456789abcdef");
  // The name is looked up with a narrow literal, so the loaded text has to be converted from
  // UTF-16, not just stripped of zero bytes.
  EXPECT_EQ(ini.readString("库.dll", "MD5", ""), "ff");
  // Without the mark the same bytes are not read as UTF-16.
  lIniFile plain(Write(bytes.substr(2)));
  EXPECT_EQ(plain.readString("Vexor.exe", "MD5", "none"), "none");
}

// A file cut short or holding lines of no kind is read as far as it goes;
// what no read can find is reported with the file's name and the line,
// never the line's text (it may hold a secret).
TEST_F(corekitIni, UnreadableLinesAreReportedWithTheFileAndLineAndTheRestIsRead) {
  struct Case {
    const char* name;
    std::string text;
    std::string reported;  // empty: none
  };
  const std::string start = "[Start]\r\nFirstStart=0\r\n; a comment\r\n\r\n   \r\n[Language]\r\nType=2\r\n";
  const std::string longValue = "[Start]\nFirstStart=0\nNote=" + std::string(300, 'a') + "\n";
  const Case cases[] = {
      {"whole", start, ""},
      {"cut in a header", start + "[Acco",
       "ignored 1 unreadable line, the first (line 8) neither a section, a key nor a comment"},
      {"cut in a key", start + "[Account]\r\nName", "ignored 1 unreadable line, the first (line 9) neither a"},
      {"bytes of no kind", "\x01\x02\xff\n[Start]\nFirstStart=0\nsecret\n[Language]\nType=2\n",
       "ignored 2 unreadable lines, the first (line 1) neither a"},
      {"a line longer than a piece", longValue, "ignored 1 unreadable line, the first (line 3) neither a"},
  };
  // Reports made before a reporter is installed are kept for the first one
  // (an earlier test's reads in this process): they are taken here first.
  vexbase::SetDamagedFileReporter([](const std::string&, const std::string&) {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, std::string>> reports;
    vexbase::SetDamagedFileReporter(
        [&](const std::string& path, const std::string& what) { reports.emplace_back(path, what); });
    lIniFile ini(Write(c.text));
    // The reporter holds a reference to this round's reports, so it is removed before they go out
    // of scope.
    vexbase::SetDamagedFileReporter(nullptr);
    EXPECT_EQ(ini.readInteger("Start", "FirstStart", -1), 0) << "what comes before is read";
    if (c.text != longValue) {
      EXPECT_EQ(ini.readInteger("Language", "Type", -1), 2);
    }
    if (c.reported.empty()) {
      EXPECT_TRUE(reports.empty());
      continue;
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, path_);
    // rfind from position 0 is a prefix test; the tables spell out just the start of the message.
    EXPECT_EQ(reports[0].second.rfind(c.reported, 0), 0u) << reports[0].second;
    EXPECT_EQ(reports[0].second.find("secret"), std::string::npos);
  }
}
