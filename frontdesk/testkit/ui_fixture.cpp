#include "testkit/ui_fixture.h"

#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/font.h>
#include <vexor/langsel/language_table.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <vector>

#include "shell/app_context.h"
#include "shell/msg_recver.h"
#include "shell/start_state.h"
#include "standins/standin_log.h"
#include "ui/file_ops.h"

namespace {

BOOL CollectOwnWindow(HWND hwnd, LPARAM list) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == GetCurrentProcessId()) reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  return TRUE;
}

}  // namespace

void FrontdeskUiTest::SetUp() {
  setenv("TZ", "UTC", 1);
  tzset();
  const char* font = std::getenv("VEXGFX_TEST_FONT");
  if (font) vexgfx::UseOnlyFontFile(font);
  DirectUICore::CPaintManagerUI::SetResourcePath(vexbase::Utf8ToWide(std::string(FRONTDESK_PROGRAM_DIR) + "ResCfg/"));
  ASSERT_TRUE(langsel::CurrentLanguage().Load(std::string(FRONTDESK_PROGRAM_DIR) + "I18N", "English"));
  DeleteFolderTree(vexbase::Utf8ToWide(DataFolder()), false);
  FakeHublet::Get().Reset();
  ResetAppContext();
  GetStartState() = StartState{};
  standins::Clear();
  driver_ = std::make_unique<vexuidriver::UiDriver>(&*clock_);
  ASSERT_NE(CMsgRecver::CreateAndRegister(), nullptr);
}

void FrontdeskUiTest::TearDown() {
  std::vector<HWND> windows;
  EnumWindows(CollectOwnWindow, reinterpret_cast<LPARAM>(&windows));
  for (HWND hwnd : windows) {
    if (hwnd != Relay() && IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  vexwin32::headless::PumpUntilIdle();
  driver_.reset();
}

std::string FrontdeskUiTest::DataFolder() const { return vexbase::DataFolder(); }

HWND FrontdeskUiTest::Relay() const { return CMsgRecver::GetInstance()->GetHWND(); }

RecordingTarget::RecordingTarget() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &RecordingTarget::Procedure;
    wc.lpszClassName = L"FrontdeskRecordingTarget";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  hwnd_ = CreateWindowExW(0, L"FrontdeskRecordingTarget", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, this);
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

RecordingTarget::~RecordingTarget() {
  if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

LRESULT RecordingTarget::Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<RecordingTarget*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && msg >= 3000 && msg <= 5300) self->received_.push_back({msg, wParam, lParam});
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}
