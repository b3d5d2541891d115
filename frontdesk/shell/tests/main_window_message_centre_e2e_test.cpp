// End to end in the real main window against the demonstration world: a
// building alarm pushed by the message server (an alarm whose text is the
// alarm's document) reaches the message centre's alarm list as the
// five-part building-alarm text, from netlet's push through the business
// layer and the relay.
#include <gtest/gtest.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>

#include <string>

#include "alarms/msg_center_dlg.h"
#include "shell/tests/main_window_pages_fixture.h"
#include "ui/lang_text.h"

namespace {

class FrontdeskMainWindowMessageCentreE2eTest : public MainWindowPagesTest {
 protected:
  void TearDown() override {
    CMsgCenterDlg::DestroyInstance();
    MainWindowPagesTest::TearDown();
  }
  // The content of the first item of the message centre's alarm list.
  static std::wstring FirstAlarmContent() {
    CMsgCenterDlg* centre = CMsgCenterDlg::GetInstance();
    auto* list = centre ? dynamic_cast<DirectUICore::CListUI*>(centre->FindControl(L"AlarmMsgPage")) : nullptr;
    for (int i = 0; list && i < list->GetCount(); ++i) {
      auto* item = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
      DirectUICore::CControlUI* content = item ? item->FindSubControl(L"txtMsgContent") : nullptr;
      if (content) return content->GetText();
    }
    return std::wstring();
  }
};

TEST_F(FrontdeskMainWindowMessageCentreE2eTest, APushedBuildingAlarmShowsItsAddressTimeCodeAndKind) {
  ASSERT_NO_FATAL_FAILURE(SignIntoDemo());
  const std::string document =
      R"({\"ccd_id\":12,\"message_id\":77,\"message_code\":{\"number\":301,\"content\":\"Smoke detected\"},)"
      R"(\"message_source\":{\"number\":4,\"content\":\"Kitchen detector\"},\"time\":\"2026-12-15 08:00:00\"})";
  const std::string pushed = R"({"type":2,"sub_type":3,"widget_id":0,"text":")" + document + R"("})";
  ASSERT_TRUE(PumpUntilRealTime([&] { return sim_->record().server().Push(pushed) > 0; }, kPagesWaitMs))
      << "the client's push connection";

  const std::wstring expected = LangFormat("STRING_HOUSE_ADDRESS_MGP", 12) + L"\r\n" +
                                LangText("STRING_ALARM_TIME_MGP") + L"2026-12-15 08:00:00\r\n" +
                                LangFormat("STRING_ALARM_MSG_MGP", 301) + L"--Smoke detected\r\n" +
                                LangFormat("STRING_ALARM_TYPE_MGP", 4) + L"--Kitchen detector";
  EXPECT_TRUE(PumpUntilRealTime([&] { return FirstAlarmContent() == expected; }, kPagesWaitMs))
      << vexbase::WideToUtf8(FirstAlarmContent());
  for (const char* key : {"STRING_HOUSE_ADDRESS_MGP", "STRING_ALARM_TIME_MGP", "STRING_ALARM_MSG_MGP", "STRING_ALARM_TYPE_MGP"})
    EXPECT_NE(vexbase::WideToUtf8(LangText(key)), key) << "the language has the text of " << key;
}

}  // namespace
