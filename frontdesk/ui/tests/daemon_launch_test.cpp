// Starting the helper program: a program that cannot start is told to the
// user in a plain box (no owner, no title) that names the program, says how
// to mend it and holds the error number, and the number is returned; a
// program that starts shows nothing.
#include <vexor/win32/windows.h>

#include <cerrno>
#include <string>

#include "testkit/fake_fixture.h"
#include "ui/process_launch.h"

namespace {

using FrontdeskDaemonLaunch = FrontdeskUiTest;

TEST_F(FrontdeskDaemonLaunch, AHelperThatCannotStartIsToldInAPlainBoxByNameWithItsErrorNumber) {
  struct Shown {
    std::wstring text;
    std::wstring title;
    HWND owner = nullptr;
  } shown;
  const int modals = ui().ModalCount();
  ui().AnswerModal([&](DirectUICore::CWindowWnd& box) {
    shown.text = ui().Text(L"note");
    shown.title = ui().Text(L"title");
    shown.owner = GetWindow(box.GetHWND(), GW_OWNER);
    box.Close(1);
  });
  EXPECT_EQ(SpawnOrTell(DataFolder() + "no-such-helper", {"-deletelogfile#\"x\""}), ENOENT);
  EXPECT_EQ(ui().ModalCount(), modals + 1);
  EXPECT_EQ(shown.text, L"The helper program no-such-helper could not be started. Please reinstall the client. "
                        L"Error number: " + std::to_wstring(ENOENT));
  EXPECT_EQ(shown.title, L"");
  EXPECT_EQ(shown.owner, nullptr);

  EXPECT_EQ(SpawnOrTell("/bin/true", {}), 0);
  EXPECT_EQ(ui().ModalCount(), modals + 1) << "a helper that starts shows nothing";
}

}  // namespace
