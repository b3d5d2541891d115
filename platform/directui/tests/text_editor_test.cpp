// The editing shared by the text boxes, with a measurer that counts what it
// is asked: a long text is laid out once for each change, whatever the
// keys, the mouse and the painting ask of it, and each of its lines is
// measured once then; its lines wrap where the measured widths say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vexor/directui/text_editor.h"
#include "vexor/gfx/draw_context.h"

namespace {

using DirectUICore::TextEditFrame;
using DirectUICore::TextEditor;
using DirectUICore::UIString;

constexpr int kAdvance = 8;  // every character's width

class DirectUITextEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    editor_.SetMeasurer([this](const UIString& line, const vexgfx::Font&) {
      measured_.push_back(line.size());
      std::vector<int> stops;
      for (size_t i = 0; i <= line.size(); ++i) stops.push_back(static_cast<int>(i) * kAdvance);
      return stops;
    });
  }
  void Frame(int width, int height, bool multiLine) {
    editor_.Model().Rules().multiLine = multiLine;
    TextEditFrame frame;
    frame.box = RECT{0, 0, width, height};
    frame.style = vexgfx::DT_WORDBREAK;
    editor_.SetFrame(frame);
  }
  // What a user's key and a repaint ask of the editor.
  void KeyAndPaint(UINT key) {
    editor_.Key(key, false);
    vexgfx::DrawContext dc(surface_);
    editor_.Paint(dc, 0xFF000000, RECT{0, 0, 200, 120}, true);
  }
  size_t MeasuredCharacters() const {
    size_t total = 0;
    for (const size_t n : measured_) total += n;
    return total;
  }

  TextEditor editor_;
  std::vector<size_t> measured_;
  vexgfx::Surface surface_{200, 120};
};

TEST_F(DirectUITextEditorTest, ALongPastedTextIsMeasuredOnceForEachChangeWhateverIsAskedOfIt) {
  Frame(200, 120, false);
  UIString text;
  while (text.size() < 6000) text += L"shelf left empty ";
  editor_.SetText(text);
  for (const UINT key : {VK_HOME, VK_DOWN, VK_DOWN, VK_END, VK_UP, VK_RIGHT}) KeyAndPaint(key);
  editor_.Press(POINT{40, 30}, false);
  editor_.DragTo(POINT{90, 50});
  editor_.Release();
  EXPECT_EQ(measured_, std::vector<size_t>{text.size()}) << "one layout served every key, paint and click";

  measured_.clear();
  ASSERT_EQ(editor_.Type(L'x'), TextEditor::Effect::kChanged);
  for (const UINT key : {VK_LEFT, VK_DOWN, VK_END}) KeyAndPaint(key);
  EXPECT_EQ(measured_, std::vector<size_t>{editor_.Model().Text().size()})
      << "the typed character over the dragged selection: laid out once again";
}

TEST_F(DirectUITextEditorTest, EachLineOfAMultiLineTextIsMeasuredOnceAndWrapsAtTheBoxsWidth) {
  // 10 characters a row.
  Frame(10 * kAdvance, 120, true);
  editor_.SetText(L"");
  for (const wchar_t ch : std::wstring(L"first line here\rsecond")) editor_.Type(ch);
  measured_.clear();
  editor_.Type(L'!');
  KeyAndPaint(VK_HOME);
  EXPECT_EQ(MeasuredCharacters(), editor_.Model().Text().size() - 1) << "every character but the line break, once";
  EXPECT_EQ(measured_.size(), 2u) << "one measuring for each line";

  // "first line here" wraps after "first " (the blank after "line" would
  // pass the edge): Up from the second line's start goes to the row
  // "line here", Home to its start.
  ASSERT_EQ(editor_.Model().Caret(), 16u) << "Home: the start of \"second!\"";
  editor_.Key(VK_UP, false);
  editor_.Key(VK_HOME, false);
  EXPECT_EQ(editor_.Model().Caret(), 6u) << "the start of the wrapped row";
  editor_.Key(VK_UP, false);
  editor_.Key(VK_END, false);
  EXPECT_EQ(editor_.Model().Caret(), 5u) << "the first row ends before the blank it wraps at";
}

}  // namespace
