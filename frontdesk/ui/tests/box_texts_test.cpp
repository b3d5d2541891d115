// Message boxes, tips and prompts show their whole text in both languages,
// drawn in the face the layouts are measured with (the one the client
// uses): the toolkit's record of cut texts stays empty for the longest
// texts of each language file, and the box stays on the screen. Texts the
// language files join from pieces get the separator the language needs.
// With VEXOR_SCREENS_DIR set (scripts/screens), a picture of each box is
// kept in its boxes/ folder.
#include <vexor/base/text.h>
#include <vexor/directui/text_cuts.h>
#include <vexor/gfx/font.h>
#include <vexor/langsel/language_table.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"
#include "ui/message_box_dlg.h"
#include "ui/tip_dialogs.h"
#include "inspection/records/dlg_exam_score.h"
#include "video/page/video_idle_box.h"

namespace {

constexpr size_t kLongestTexts = 12;

struct BoxLanguage {
  const char* file;
  const char* tag;
};
constexpr BoxLanguage kBoxLanguages[] = {{"English", "en"}, {"chinese", "zh"}};

// The `count` longest texts of a language file, longest first.
std::vector<std::wstring> LongestTexts(const std::string& language, size_t count) {
  std::ifstream in(std::string(FRONTDESK_PROGRAM_DIR) + "I18N/" + language + ".lang");
  std::vector<std::wstring> texts;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t equals = line.find('=');
    if (line.rfind("STRING_", 0) != 0 || equals == std::string::npos) continue;
    texts.push_back(vexbase::Utf8ToWide(line.substr(equals + 1)));
  }
  std::stable_sort(texts.begin(), texts.end(),
                   [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
  if (texts.size() > count) texts.resize(count);
  return texts;
}

std::string BoxPictureFolder() {
  const char* gallery = std::getenv("VEXOR_SCREENS_DIR");
  std::string folder = gallery && *gallery ? std::string(gallery) + "/boxes/"
                                           : ::testing::TempDir() + "frontdesk_box_texts/";
  std::filesystem::create_directories(folder);
  return folder;
}

class FrontdeskBoxTexts : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    ASSERT_TRUE(vexgfx::UseLayoutFont());
    DirectUICore::TextCutLog::Enable(true);
    DirectUICore::TextCutLog::Take();
  }
  void TearDown() override {
    DirectUICore::TextCutLog::Enable(false);
    langsel::CurrentLanguage().Load(std::string(FRONTDESK_PROGRAM_DIR) + "I18N", "English");
    FrontdeskUiTest::TearDown();
  }

  // Paints the window into the gallery's picture `name` and fails on each
  // text the paint drew cut, and on a window that leaves the screen.
  void ExpectWhole(HWND window, const std::string& name, const std::wstring& text) {
    SCOPED_TRACE(name + ": " + vexbase::WideToUtf8(text));
    ShowWindow(window, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(ui().SavePng(window, folder_ + name + ".png"));
    for (const DirectUICore::TextCut& cut : DirectUICore::TextCutLog::Take()) {
      ADD_FAILURE() << vexbase::WideToUtf8(cut.how) << " in " << vexbase::WideToUtf8(cut.control) << ": \""
                    << vexbase::WideToUtf8(cut.text) << "\"";
    }
    RECT rc{};
    GetWindowRect(window, &rc);
    EXPECT_LE(rc.right - rc.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(rc.bottom - rc.top, GetSystemMetrics(SM_CYSCREEN));
  }

  std::string folder_ = BoxPictureFolder();
};

TEST_F(FrontdeskBoxTexts, MessageBoxesShowTheLongestTextsWhole) {
  for (const BoxLanguage& language : kBoxLanguages) {
    ASSERT_TRUE(langsel::CurrentLanguage().Load(std::string(FRONTDESK_PROGRAM_DIR) + "I18N", language.file));
    int index = 0;
    for (const std::wstring& text : LongestTexts(language.file, kLongestTexts)) {
      for (int type : {0, 1, 3}) {
        CMessageBoxDlg box(L"MSG_NOTIFY_DLG.xml", false);
        box.SetMsgInfo(MsgBoxParam{text, LangText("STRING_TIP"), nullptr, type});
        ASSERT_TRUE(box.Create(nullptr, L"box", WS_POPUP, 0));
        ExpectWhole(box.GetHWND(),
                    std::string("notify-") + language.tag + "-" + std::to_string(index) + "-type" + std::to_string(type),
                    text);
        DestroyWindow(box.GetHWND());
      }
      auto* idle = new CMSGBoxDlg(L"MSG_BOX_DLG.xml");
      idle->SetMsgInfo(text, LangText("STRING_TIP"), 1, nullptr);
      ASSERT_TRUE(idle->Create(nullptr, L"idle", WS_POPUP, 0));
      ExpectWhole(idle->GetHWND(), std::string("idle-") + language.tag + "-" + std::to_string(index), text);
      DestroyWindow(idle->GetHWND());
      ++index;
    }
  }
}

TEST_F(FrontdeskBoxTexts, TipsTakeTheRoomOfTheirText) {
  for (const BoxLanguage& language : kBoxLanguages) {
    ASSERT_TRUE(langsel::CurrentLanguage().Load(std::string(FRONTDESK_PROGRAM_DIR) + "I18N", language.file));
    CTipDlg tip;
    ASSERT_TRUE(tip.Create(nullptr, L"tip", WS_POPUP, 0));
    CTransTipDlg* trans = new CTransTipDlg;
    ASSERT_TRUE(trans->Create(nullptr, L"trans", WS_POPUP, 0));
    int index = 0;
    for (const std::wstring& text : LongestTexts(language.file, kLongestTexts)) {
      tip.ShowTimedTip(text);
      ExpectWhole(tip.GetHWND(), std::string("tip-") + language.tag + "-" + std::to_string(index), text);
      trans->SetTipText(text);
      ExpectWhole(trans->GetHWND(), std::string("trans-tip-") + language.tag + "-" + std::to_string(index), text);
      ++index;
    }
    // A short text after a long one: the tip is its layout's size again.
    tip.ShowTimedTip(L"OK");
    RECT rc{};
    GetClientRect(tip.GetHWND(), &rc);
    EXPECT_EQ(rc.right, 100);
    EXPECT_EQ(rc.bottom, 40);
    DestroyWindow(trans->GetHWND());
    DestroyWindow(tip.GetHWND());
  }
}

// The score summary before a submit: its title, question and three
// buttons ("Review lost-score items" the longest) whole in both languages.
TEST_F(FrontdeskBoxTexts, TheScoreSummaryShowsItsTextsWhole) {
  for (const BoxLanguage& language : kBoxLanguages) {
    ASSERT_TRUE(langsel::CurrentLanguage().Load(std::string(FRONTDESK_PROGRAM_DIR) + "I18N", language.file));
    inspection::DlgExamScore summary(12.5f, 15.0f, 2, 3);
    ASSERT_TRUE(summary.Create(nullptr, L"score", WS_POPUP, 0));
    ExpectWhole(summary.GetHWND(), std::string("exam-score-") + language.tag, LangText("STRING_SURE_SUBMIT_REPORT_VIEW"));
    DestroyWindow(summary.GetHWND());
  }
}

TEST(FrontdeskJoinWords, PiecesGetTheSeparatorTheirLanguageNeeds) {
  struct Case {
    std::vector<std::wstring> pieces;
    std::wstring joined;
  };
  const Case cases[] = {
      {{L"2025-12-17", L"to", L"2026-12-17"}, L"2025-12-17 to 2026-12-17"},
      {{L"2025-12-17", L"至", L"2026-12-17"}, L"2025-12-17至2026-12-17"},
      {{L"selected", L"Harbour Street"}, L"selected Harbour Street"},
      {{L"已选择", L"海港街"}, L"已选择海港街"},
      {{L"name:", L"Harbour"}, L"name: Harbour"},
      {{L"门店：", L"海港"}, L"门店：海港"},
      {{L"ID: ", L"42"}, L"ID: 42"},
      {{L"upgrade?", L"(the current version number:", L"4.9.1", L")"},
       L"upgrade? (the current version number: 4.9.1)"},
      {{L"North", L" being control cloud deck"}, L"North being control cloud deck"},
      {{L"North", L", could not create an event"}, L"North, could not create an event"},
      {{L"All", L"", L"except"}, L"All except"},
  };
  for (const Case& c : cases) {
    std::wstring joined;
    switch (c.pieces.size()) {
      case 2: joined = JoinWords({c.pieces[0], c.pieces[1]}); break;
      case 3: joined = JoinWords({c.pieces[0], c.pieces[1], c.pieces[2]}); break;
      default: joined = JoinWords({c.pieces[0], c.pieces[1], c.pieces[2], c.pieces[3]}); break;
    }
    EXPECT_EQ(joined, c.joined);
  }
}

}  // namespace
