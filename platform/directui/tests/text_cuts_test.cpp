#include "vexor/directui/text_cuts.h"

#include <string>
#include <vector>

#include "ui_driver.h"
#include "vexor/directui/edit.h"
#include "vexor/directui/label.h"
#include "vexor/directui/text_fit.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/uidriver/ui_driver.h"

namespace directui_test {
namespace {

class DirectUITextCutsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    TextCutLog::Enable(true);
    TextCutLog::Take();
  }
  void TearDown() override {
    for (RecordingWindow* window : windows_) {
      if (IsWindow(window->GetHWND())) DestroyWindow(window->GetHWND());
      delete window;
    }
    TextCutLog::Enable(false);
    UiTest::TearDown();
  }
  RecordingWindow& Open(const std::wstring& markup) {
    windows_.push_back(new RecordingWindow(markup));
    EXPECT_NE(windows_.back()->CreateShown(), nullptr);
    return *windows_.back();
  }
  // Paints the window and returns "how control text" of each cut.
  std::vector<std::string> CutsOf(RecordingWindow& window) {
    EXPECT_TRUE(driver_.SavePng(window.GetHWND(), dir_.path() + "shot.png"));
    std::vector<std::string> cuts;
    for (const TextCut& cut : TextCutLog::Take()) {
      EXPECT_EQ(cut.windowClass, L"UIAppWindow");
      cuts.push_back(ToUtf8(cut.how + L" " + cut.control + L" " + cut.text));
    }
    return cuts;
  }
  static std::string ToUtf8(const std::wstring& text) { return std::string(text.begin(), text.end()); }

  std::vector<RecordingWindow*> windows_;
  vexuidriver::UiDriver driver_{&clock_};
  vextest::TempDir dir_;
};

// Each kind of cut is told with its control and text; a whole text and a
// row half scrolled out of its list are not cuts, nor is a row scrolled
// under the list's edge over the control below it, while a text running
// past the edge of a page that scrolls the other way is; a cut is told once.
TEST_F(DirectUITextCutsTest, EachCutTextIsRecordedWithItsControl) {
  struct Case {
    const wchar_t* body;
    std::vector<std::string> cuts;
  };
  const Case cases[] = {
      {L"<Label name=\"whole\" text=\"Save\"/>", {}},
      {L"<HorizontalLayout><Label name=\"narrow\" width=\"40\" endellipsis=\"true\" text=\"Synchronous playback\"/>"
       L"<Control/></HorizontalLayout>",
       {"ellipsis narrow Synchronous playback"}},
      {L"<HorizontalLayout><Label name=\"spill\" width=\"40\" text=\"Synchronous playback\"/><Control/>"
       L"</HorizontalLayout>",
       {"overflow spill Synchronous playback"}},
      {L"<HorizontalLayout><HorizontalLayout width=\"60\"><Label name=\"outside\" width=\"200\" "
       L"text=\"Synchronous playback\"/></HorizontalLayout><Control/></HorizontalLayout>",
       {"clipped outside Synchronous playback"}},
      {L"<HorizontalLayout><Label name=\"under\" float=\"true\" pos=\"0,0,150,30\" text=\"Synchronous\"/>"
       L"<Label name=\"over\" float=\"true\" pos=\"20,0,190,30\" text=\"turn off all\"/></HorizontalLayout>",
       {"overlap under Synchronous"}},
      {L"<HorizontalLayout><Control width=\"200\"/><Label name=\"beyond\" width=\"80\" text=\"Search\"/>"
       L"</HorizontalLayout>",
       {"hidden beyond Search"}},
      {L"<VerticalLayout vscrollbar=\"true\"><Label name=\"row1\" height=\"70\" text=\"first\"/>"
       L"<Label name=\"row2\" height=\"70\" text=\"second\"/><Label name=\"row3\" height=\"70\" text=\"third\"/>"
       L"</VerticalLayout>",
       {}},
      // A row scrolled under its list's lower edge is drawn only inside the
      // list: its text does not meet the label below the list.
      {L"<VerticalLayout><VerticalLayout height=\"50\" vscrollbar=\"true\"><Label name=\"row1\" height=\"40\" "
       L"text=\"first\"/><Label name=\"row2\" height=\"40\" text=\"second row of the list\"/></VerticalLayout>"
       L"<Label name=\"below\" height=\"40\" text=\"the score line\"/></VerticalLayout>",
       {}},
      // A page that scrolls up and down does not let a row run past its
      // right edge: the panel the row's width pushes out is cut.
      {L"<VerticalLayout vscrollbar=\"true\"><HorizontalLayout height=\"70\"><Control width=\"150\"/>"
       L"<Label name=\"ring\" width=\"150\" text=\"share of cuts\"/></HorizontalLayout>"
       L"<Control height=\"100\"/></VerticalLayout>",
       {"clipped ring share of cuts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.body));
    RecordingWindow& window = Open(std::wstring(L"<Window size=\"200,100\"><Font id=\"0\" size=\"14\" default=\"true\"/>") +
                                   c.body + L"</Window>");
    EXPECT_EQ(CutsOf(window), c.cuts);
    EXPECT_TRUE(CutsOf(window).empty()) << "a cut is told once";
  }
}

// A character the face has no glyph for is drawn as a box: the text is
// recorded as such even where it fits its place; a text the face draws
// whole is not.
TEST_F(DirectUITextCutsTest, ACharacterWithoutAGlyphIsRecorded) {
  RecordingWindow& window = Open(
      L"<Window size=\"200,100\"><VerticalLayout><Label name=\"boxed\" height=\"30\" text=\"Find \u6587\"/>"
      L"<Label name=\"drawn\" height=\"30\" text=\"Caf\u00E9 \u25B6\"/></VerticalLayout></Window>");
  EXPECT_TRUE(driver_.SavePng(window.GetHWND(), dir_.path() + "shot.png"));
  std::vector<std::wstring> cuts;
  for (const TextCut& cut : TextCutLog::Take()) cuts.push_back(cut.how + L" " + cut.control + L" " + cut.text);
  EXPECT_EQ(cuts, std::vector<std::wstring>{L"missing-glyph boxed Find \u6587"});
}

// A path edit keeps a long path's start and end and drops its middle, the
// whole path in its tooltip: that is no cut, nor is it while the box has
// the focus; the same text in a plain edit runs out of its box.
TEST_F(DirectUITextCutsTest, APathShortenedInItsMiddleWithItsWholeInTheTooltipIsNoCut) {
  const std::wstring path = L"/home/dana/Videos/exports of the regional managers/stores of the east region/";
  RecordingWindow& window = Open(
      L"<Window size=\"300,100\"><VerticalLayout><Edit name=\"folder\" height=\"30\" pathellipsis=\"true\"/>"
      L"<Edit name=\"plain\" height=\"30\"/></VerticalLayout></Window>");
  auto* folder = static_cast<CEditUI*>(window.FindControl(L"folder"));
  auto* plain = static_cast<CEditUI*>(window.FindControl(L"plain"));
  folder->SetText(path);
  plain->SetText(path);
  EXPECT_EQ(folder->GetToolTip(), path);
  EXPECT_EQ(folder->GetText(), path) << "the edit keeps the whole path";
  EXPECT_EQ(CutsOf(window), (std::vector<std::string>{"overflow plain " + ToUtf8(path), "clipped plain " + ToUtf8(path)}));
  folder->SetFocus();
  folder->Invalidate();
  EXPECT_TRUE(CutsOf(window).empty());
}

TEST_F(DirectUITextCutsTest, NothingIsRecordedWhileTheLogIsOff) {
  TextCutLog::Enable(false);
  RecordingWindow& window = Open(
      L"<Window size=\"200,100\"><HorizontalLayout><Label name=\"narrow\" width=\"40\" endellipsis=\"true\" "
      L"text=\"Synchronous playback\"/><Control/></HorizontalLayout></Window>");
  EXPECT_TRUE(CutsOf(window).empty());
}

// A window grows for its label's whole text: wider up to the limit, then
// taller for the wrapped lines; with no limit only taller.
TEST_F(DirectUITextCutsTest, FitWindowToTextGivesTheLabelItsWholeText) {
  const std::wstring text =
      L"Is currently in multi-channel playback mode, are you sure to switch to the synchronous playback mode?";
  struct Case {
    int maxWidth;
    const wchar_t* text;
    int width;  // expected client width; 0: wider than 200, at most maxWidth
    bool taller;
  };
  const Case cases[] = {
      {0, L"Short", 200, false},
      {0, text.c_str(), 200, true},
      {520, L"Is currently in multi-channel playback", 0, false},
      {520, text.c_str(), 520, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text) + " up to " + std::to_string(c.maxWidth));
    RecordingWindow& window = Open(
        L"<Window size=\"200,100\"><VerticalLayout inset=\"10,10,10,10\">"
        L"<Label name=\"note\" height=\"20\" endellipsis=\"true\"/><Control height=\"40\"/></VerticalLayout></Window>");
    auto* note = static_cast<CLabelUI*>(window.FindControl(L"note"));
    note->SetText(c.text);
    FitWindowToText(window, window.GetPaintManager(), note, c.maxWidth);
    RECT client{};
    GetClientRect(window.GetHWND(), &client);
    if (c.width > 0) {
      EXPECT_EQ(client.right, c.width);
    } else {
      EXPECT_GT(client.right, 200);
      EXPECT_LT(client.right, c.maxWidth);
    }
    EXPECT_EQ(client.bottom > 100, c.taller) << client.bottom;
    EXPECT_TRUE(CutsOf(window).empty());
  }
}

}  // namespace
}  // namespace directui_test
