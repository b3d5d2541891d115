// An exam task notice of the message centre gets its validity line once:
// the service may have written it into the notice's text in its own
// (Chinese) words, which the English client must recognise too.
#include <gtest/gtest.h>
#include <vexor/base/text.h>

#include <string>

#include "alarms/msg_item_texts.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"

namespace {

// Feeds exam task notices to ComposeMsgItemTexts and counts the validity lines in the composed
// content. Each notice carries its two dates in group_name and alias, and only its text differs:
// without the line, with it in the service's words, or with it in the client's own words. One line
// is expected in the first case and none in the other two.
class FrontdeskMsgTaskNoticeTest : public FrontdeskUiTest {
 protected:
  static SdkMsgInfo TaskNotice(const std::string& text) {
    SdkMsgInfo message{};
    message.category = 4;
    message.sub_type = 43;
    vexbase::CopyToField("Morning round", message.title, sizeof(message.title));
    vexbase::CopyToField(text, message.text, sizeof(message.text));
    vexbase::CopyToField("2026-12-01", message.group_name, sizeof(message.group_name));
    vexbase::CopyToField("2026-12-31", message.alias, sizeof(message.alias));
    return message;
  }
  static size_t Count(const std::wstring& text, const std::wstring& part) {
    size_t count = 0;
    // Continues behind each match, so matches do not overlap. The part must not be empty, or the
    // search would stay at one place for ever.
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size())) ++count;
    return count;
  }
};

TEST_F(FrontdeskMsgTaskNoticeTest, TheValidityLineIsAddedOnlyWhenTheTextLacksItInEitherLanguage) {
  const std::wstring period = LangText("STRING_EXAM_TASK_PERIOD_MGP");
  // A key that comes back unchanged has no text in the language table, and the cases below would
  // then search for the key itself. The test stops here in that case.
  ASSERT_NE(period, L"STRING_EXAM_TASK_PERIOD_MGP");
  EXPECT_EQ(ServiceLangText("STRING_EXAM_TASK_PERIOD_MGP"), L"\u4efb\u52a1\u6709\u6548\u671f") << "the service's words";
  const struct {
    std::string text;
    size_t periodLines;
  } cases[] = {
      {"Morning round", 1},
      {"Morning round\r\n\xE4\xBB\xBB\xE5\x8A\xA1\xE6\x9C\x89\xE6\x95\x88\xE6\x9C\x9F:2026-12-01 - 2026-12-31", 0},
      {"Morning round\r\n" + vexbase::WideToUtf8(period) + ":2026-12-01 - 2026-12-31", 0},
  };
  for (const auto& c : cases) {
    // Names the failing case by its text, since all three share the same expectation line.
    SCOPED_TRACE(c.text);
    const MsgItemTexts texts = ComposeMsgItemTexts(TaskNotice(c.text), false);
    EXPECT_EQ(Count(texts.content, L"\r\n" + period + L":"), c.periodLines) << vexbase::WideToUtf8(texts.content);
  }
}

}  // namespace
