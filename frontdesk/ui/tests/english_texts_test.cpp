// The client's English is complete: no layout and no source of the
// client's folders shows a Chinese text of its own, no layout a word that
// is no key, every STRING_ key is in the English file, the English file
// holds no Chinese, the Chinese file no English sentence, and texts that were
// cut off fit their places. The shipped process settings switch the log on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <corekit/ini_file.h>
#include <sys/stat.h>
#include <vexor/base/text.h>
#include <vexor/directui/label.h>
#include <vexor/directui/menu.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/langsel/language_table.h>
#include "testkit/fake_fixture.h"
#include "testkit/layout_check.h"
#include "tests/main_wnd_fixture.h"
#include "ui/lang_text.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

using FrontdeskEnglishTextsTest = FrontdeskUiTest;

// Checks the client's texts from two sides: what the files hold and how wide the texts are on
// screen. A planted folder with known faults first shows what CheckLayoutsAndTexts reports and
// what it leaves alone; the same checker then runs over the real source tree, where each finding
// fails the test. The settings test reads the shipped ini file directly. The fitting tests load
// one language, open the main window and compare the measured width of each text with the room its
// label has, so they need the language table loaded before the window opens.
struct CjkCase {
  const char* text;
  std::u32string cjk;
};

// CjkCharactersOf must see a character in all the forms a file can write it: plain UTF-8 bytes,
// hexadecimal and decimal XML references, and a backslash-u escape. Decimal 25968 is hexadecimal
// 6570, so the second and fourth cases meet in the same first character. Full-width punctuation
// counts as Chinese, while the note sign, a line feed, an accented letter and the minus sign do
// not.
TEST(FrontdeskCjkCharacters, FindsWrittenReferencedAndEscapedChinese) {
  const std::vector<CjkCase> cases = {
      {"Digital zoom", U""},
      {"\xE6\x95\xB0\xE5\xAD\x97", U"\u6570\u5B57"},
      {"&#x6570;&#x5B57;", U"\u6570\u5B57"},
      {"&#25968;x", U"\u6570"},
      {"\\u53e0 text", U"\u53E0"},
      {"full stop\xEF\xBC\x81", U"\uFF01"},
      {"&#x266A;&#10;", U""},
      {"caf\xC3\xA9 \xE2\x88\x92", U""},
  };
  for (const CjkCase& c : cases) EXPECT_EQ(CjkCharactersOf(c.text), c.cjk) << c.text;
}

// A planted layout, source and language pair: each fault is one finding.
TEST_F(FrontdeskEnglishTextsTest, EachHardCodedChineseTextAndMissingKeyIsAFinding) {
  vextest::TempDir folder;
  ::mkdir((folder.path() + "ResCfg").c_str(), 0700);
  ::mkdir((folder.path() + "I18N").c_str(), 0700);
  ::mkdir((folder.path() + "src").c_str(), 0700);
  vextest::WriteFile(folder.File("ResCfg/PLANTED.xml"),
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
                     "<Font name=\"\xE5\xAE\x8B\xE4\xBD\x93\" size=\"12\"/>\n"
                     "<VerticalLayout>\n"
                     "<Button name=\"BtnA\" text=\"STRING_PLANTED_OK\"/>\n"
                     "<Button name=\"BtnB\" text=\"&#x6570;&#x5B57;\"/>\n"
                     "<Label name=\"LbC\" tooltip=\"\xE6\x8F\x90\xE7\xA4\xBA\"/>\n"
                     "<Button name=\"BtnD\" text=\"begin check\"/>\n"
                     "<Button name=\"BtnE\" text=\"&lt;&lt;\" tooltip=\"Vexor\"/>\n"
                     "<Button name=\"BtnF\" text=\"&#x2715;\"/>\n"
                     "<Option name=\"BtnG\" text=\"9\"/>\n"
                     "<HorizontalLayout><Button name=\"BtnH\" text=\"STRING_PLANTED_TAB\"/>"
                     "<Button name=\"BtnI\" text=\"STRING_PLANTED_OTHER_TAB\"/></HorizontalLayout>\n"
                     "</VerticalLayout>\n</Window>\n");
  vextest::WriteFile(folder.File("src/planted.cpp"),
                     "// \xE6\xB3\xA8\xE9\x87\x8A in a comment\n"
                     "const wchar_t* a = L\"STRING_PLANTED_MISSING\";\n"
                     "const wchar_t* b = L\"\xE4\xBA\xBA\";\n"
                     "const char* face = \"\xE5\xAE\x8B\xE4\xBD\x93\";\n");
  // STRING_PLANTED_BAD is the one entry here to be reported. The full-width mark in
  // STRING_PLANTED_FULL raises no finding, although CjkCharactersOf does return that character.
  vextest::WriteFile(folder.File("I18N/English.lang"),
                     "STRING_PLANTED_OK=OK\nSTRING_PLANTED_FULL=Full\xEF\xBC\x81\nSTRING_PLANTED_BAD=Bad \xE5\xA5\xBD\n"
                     "STRING_PLANTED_SAME=Try it\nSTRING_PLANTED_NAME=English\nSTRING_PLANTED_COUNT=%d\n"
                     "STRING_PLANTED_TAB=Plates\nSTRING_PLANTED_OTHER_TAB=Plate rows\n");
  // Three values equal their English ones, but only the sentence "Try it" is a finding; the
  // language name and the bare format are let through. The two TAB keys share one text here and
  // differ in English, so the side by side finding arises for this language alone.
  vextest::WriteFile(folder.File("I18N/chinese.lang"),
                     "STRING_PLANTED_OK=\xE5\xA5\xBD\nSTRING_PLANTED_MISSING=\xE7\xBC\xBA\n"
                     "STRING_PLANTED_SAME=Try it\nSTRING_PLANTED_NAME=English\nSTRING_PLANTED_COUNT=%d\n"
                     "STRING_PLANTED_TAB=\xE8\xBD\xA6\xE7\x89\x8C\nSTRING_PLANTED_OTHER_TAB=\xE8\xBD\xA6\xE7\x89\x8C\n");
  LayoutCheckInput input;
  input.resourceFolder = folder.path() + "ResCfg/";
  input.languageFolder = folder.path() + "I18N/";
  input.sourceFolders = {folder.path() + "src/"};
  input.textFolders = {folder.path() + "src/"};
  // The resource path is static, shared by the whole process. It points at the planted folder just
  // for the check and is put back straight after, or later tests would look for their layouts
  // there.
  const auto resources = DirectUICore::CPaintManagerUI::GetResourcePath();
  DirectUICore::CPaintManagerUI::SetResourcePath(vexbase::Utf8ToWide(input.resourceFolder));
  const std::vector<std::string> findings = CheckLayoutsAndTexts(input);
  DirectUICore::CPaintManagerUI::SetResourcePath(resources);
  // Counts the findings that hold the given part, so comparing with 1 fails both when a fault is
  // missed and when it is reported twice.
  const auto has = [&findings](const std::string& part) {
    int count = 0;
    for (const std::string& finding : findings) count += finding.find(part) != std::string::npos;
    return count;
  };
  // The finding quotes the attribute as the file writes it, with its character references
  // unresolved.
  EXPECT_EQ(has("PLANTED.xml:6: text=\"&#x6570;&#x5B57;\""), 1);
  EXPECT_EQ(has("PLANTED.xml:7: tooltip="), 1);
  EXPECT_EQ(has("planted.cpp:3:"), 1);
  EXPECT_EQ(has("English lacks STRING_PLANTED_MISSING"), 1);
  EXPECT_EQ(has("English STRING_PLANTED_BAD holds Chinese"), 1);
  EXPECT_EQ(has("PLANTED.xml:8: text=\"begin check\" is a word of its own"), 1);
  EXPECT_EQ(has("chinese STRING_PLANTED_SAME is the English text: Try it"), 1);
  EXPECT_EQ(has("PLANTED.xml:10: a Button showing only \"&#x2715;\" has no tooltip"), 1);
  EXPECT_EQ(has("PLANTED.xml:12: STRING_PLANTED_TAB and STRING_PLANTED_OTHER_TAB side by side both read \"\xE8\xBD\xA6\xE7\x89\x8C\" in chinese"), 1);
  // Nine checks above match one finding each, so a total of nine leaves no place for a further
  // one. This is what proves that the harmless entries raise nothing; the whole list is printed
  // when the number differs.
  EXPECT_EQ(findings.size(), 9u) << ::testing::PrintToString(findings);
}

TEST_F(FrontdeskEnglishTextsTest, TheClientsLayoutsAndCodeTakeTheirTextsFromTheLanguageFiles) {
  const std::string source = FRONTDESK_SOURCE_DIR;
  LayoutCheckInput input;
  input.resourceFolder = source + "/ResCfg/";
  input.languageFolder = source + "/I18N/";
  // Every folder of the client's code; the tests and their kit hold
  // Chinese sample data of their own.
  const std::set<std::string> notClientCode = {"tests", "testkit", "ResCfg", "I18N", "config"};
  // Walks only the top level of the source tree and leaves the descent to CodeFolders. A new
  // client folder is therefore checked without being listed here, while a new folder of test data
  // must be added to the excluded names.
  for (const auto& entry : std::filesystem::directory_iterator(source)) {
    const std::string area = entry.path().filename().string();
    if (!entry.is_directory() || notClientCode.count(area)) continue;
    for (const std::string& folder : CodeFolders(source + "/" + area + "/")) input.textFolders.push_back(folder);
  }
  // Guards against a walk that finds too little: with an empty folder list the check below could
  // pass without reading any code. The comparison is on the exact string, including the closing
  // slash.
  for (const char* area : {"cash", "inspection", "alarms", "devconfig", "appcenter", "recognition", "video", "shell"}) {
    EXPECT_NE(std::find(input.textFolders.begin(), input.textFolders.end(), source + "/" + area + "/"),
              input.textFolders.end())
        << area;
  }
  // Reports each finding as a failure of its own, so one run shows them all.
  for (const std::string& finding : CheckLayoutsAndTexts(input)) ADD_FAILURE() << finding;
}

// The fallback values false and 0 differ from the expected ones, so a missing key or an unreadable
// file fails just as a wrong value does. An Authority section must not be in the shipped file at
// all.
TEST(FrontdeskShippedSettings, TheProcessLogIsOnAsShipped) {
  // Read as the player module reads it (a flag, then the level and days).
  lIniFile shipped(std::string(FRONTDESK_SOURCE_DIR) + "/config/system.ini");
  EXPECT_TRUE(shipped.readBool("Log", "Active", false));
  EXPECT_EQ(shipped.readInteger("Log", "Level", 0), 18);
  EXPECT_EQ(shipped.readInteger("Log", "RetainDays", 0), 7);
  EXPECT_FALSE(shipped.findSection("Authority"));
}

// The width a label's text takes in its font, and the width its place
// leaves the text.
struct TextRoom {
  int needed = 0;
  int room = 0;
};

// Gives 0 for both widths when the control is null, is no label or has no manager. Since 0 fits
// into 0, callers must also check that the needed width is above 0, or a missing control would
// pass as fitting.
TextRoom RoomOf(DirectUICore::CControlUI* control, const std::wstring& text) {
  TextRoom room;
  auto* label = dynamic_cast<DirectUICore::CLabelUI*>(control);
  if (!label || !label->GetManager()) return room;
  const RECT pos = label->GetPos();
  const RECT padding = label->GetTextPadding();
  // A label from 10 to 110 with a padding of 5 on each side leaves 90 for its text.
  room.room = (pos.right - pos.left) - padding.left - padding.right;
  // Measures on one line in a box far wider than a label, so that the place itself does not limit
  // the result. Ampersands are measured as ordinary characters, and the font is the one the label
  // is set to.
  room.needed =
      vexgfx::MeasureText(vexbase::WideToUtf8(text), vexgfx::Rect{0, 0, 9999, 999},
                          vexgfx::DT_SINGLELINE | vexgfx::DT_NOPREFIX, label->GetManager()->GetFont(label->GetFont()))
          .Width();
  return room;
}

class FrontdeskTextsFitTest : public MainWndFixture {
 protected:
  // The device filter and the title menu were cut off in English; each of
  // their texts fits its place in the test font.
  void ExpectFilterAndMenuFit(const char* language) {
    ASSERT_TRUE(langsel::CurrentLanguage().Load(std::string(FRONTDESK_PROGRAM_DIR) + "I18N", language));
    hub().Script("HubletLogin.IsWebPlatform", 1);
    Open();
    // One button shows these four texts in turn, so each is measured against the same place,
    // whichever is on display now.
    for (const char* key :
         {"STRING_SCREEN_CONDITION_EX", "STRING_ALL_MEP", "STRING_ONLINE_MEP", "STRING_OFFLINE_MEP"}) {
      const TextRoom room = RoomOf(ui().Find(L"BtnSearchOnline"), LangText(key));
      EXPECT_GT(room.needed, 0) << key;
      EXPECT_LE(room.needed, room.room) << key;
    }
    // The items are looked up only after the click has opened the menu. An item that is not found
    // ends the helper at once, because its text is read next.
    ASSERT_TRUE(ui().Click(L"BtnMenu"));
    for (const wchar_t* item :
         {L"menu_back_manager", L"menu_config", L"menu_pic", L"menu_update", L"menu_feedback", L"menu_contact_us",
          L"menu_ver_intro", L"menu_updata_log", L"menu_online_repair", L"menu_logout"}) {
      DirectUICore::CControlUI* element = ui().Find(item);
      ASSERT_NE(element, nullptr) << vexbase::WideToUtf8(item);
      const TextRoom room = RoomOf(element, element->GetText());
      EXPECT_GT(room.needed, 0) << vexbase::WideToUtf8(item);
      EXPECT_LE(room.needed, room.room) << vexbase::WideToUtf8(item) << " " << vexbase::WideToUtf8(element->GetText());
    }
    // Closes the menu and lets the pending messages run, so that it is gone before the test ends.
    DirectUICore::CMenuWnd::CloseCurrent();
    ui().Pump();
  }
};

TEST_F(FrontdeskTextsFitTest, TheDeviceFilterAndTheTitleMenuShowTheirWholeEnglishTexts) {
  ExpectFilterAndMenuFit("English");
}

TEST_F(FrontdeskTextsFitTest, TheDeviceFilterAndTheTitleMenuShowTheirWholeChineseTexts) {
  ExpectFilterAndMenuFit("chinese");
}

}  // namespace
