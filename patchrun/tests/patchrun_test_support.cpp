#include "patchrun_test_support.h"

#include <corekit/md5.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "installer_test_support.h"
#include "patchrun_app.h"
#include "process_logic.h"
#include "update_worker.h"

extern char** environ;

namespace patchruntest {

std::map<std::string, std::string> SnapshotTree(const std::string& root) {
  std::map<std::string, std::string> tree;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::string relative = std::filesystem::relative(it->path(), root).string();
    tree[relative] = it->is_directory() ? "<dir>" : vextest::ReadFile(it->path().string());
  }
  return tree;
}

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  ::chmod(path.c_str(), mode);
}

MessageRecorder::MessageRecorder() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &MessageRecorder::Proc;
    wc.lpszClassName = L"PatchrunTestRecorder";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  hwnd_ = CreateWindowExW(0, L"PatchrunTestRecorder", L"recorder", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                          this);
}

MessageRecorder::~MessageRecorder() { DestroyWindow(hwnd_); }

LRESULT CALLBACK MessageRecorder::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return TRUE;
  }
  auto* self = reinterpret_cast<MessageRecorder*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && msg >= WM_UPDATE_FAILED && msg <= WM_UPDATE_DONE) {
    self->received.push_back({msg, wParam});
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool MessageRecorder::PumpUntilEnd() {
  MSG msg{};
  for (int i = 0; i < 4000; ++i) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (Last(WM_UPDATE_FAILED) >= 0 || Last(WM_UPDATE_DONE) >= 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

long MessageRecorder::Last(UINT msg) const {
  for (auto it = received.rbegin(); it != received.rend(); ++it) {
    if (it->msg == msg) return static_cast<long>(it->wParam);
  }
  return -1;
}

void PatchrunWorld::SetUp() {
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  setenv("HOME", temp_.File("home").c_str(), 1);
  setenv("XDG_DATA_HOME", temp_.File("xdgdata").c_str(), 1);
  setenv("XDG_CONFIG_HOME", temp_.File("config").c_str(), 1);
  setenv("XDG_DESKTOP_DIR", temp_.File("Desktop").c_str(), 1);
  std::filesystem::create_directories(temp_.File("Desktop"));
  clock_->SetAutoAdvance(true);
  install_ = temp_.File("install/");
  std::filesystem::create_directories(install_);
  update_ = vexbase::DataFolder() + "upd/";
  std::filesystem::remove_all(update_);
  std::filesystem::remove_all(vexbase::DataFolder() + "log");
  std::remove((vexbase::DataFolder() + "login.ini").c_str());
  stubLog_ = temp_.File("stub.log");
  setenv("PATCHRUN_STUB_LOG", stubLog_.c_str(), 1);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::wstring location = vexbase::Utf8ToWide(install_);
  RegSetValueExW(key, L"InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(location.c_str()),
                 static_cast<DWORD>((location.size() + 1) * sizeof(wchar_t)));
  const std::wstring version = L"4.9.1";
  RegSetValueExW(key, L"DisplayVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                 static_cast<DWORD>((version.size() + 1) * sizeof(wchar_t)));
  const DWORD micro = 1;
  RegSetValueExW(key, L"MicroVersion", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&micro), sizeof(micro));
  RegCloseKey(key);
  CPatchrunApp::GetInstance()->Reset();
  ResetUpdateLogName();
}

void PatchrunWorld::TearDown() {
  EndStubs();
  clock_->ReleaseSleepers();
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
}

bool PatchrunWorld::InitApp() { return CPatchrunApp::GetInstance()->Init(); }

void PatchrunWorld::WriteUpdate(const std::vector<UpdateFile>& files) {
  std::filesystem::create_directories(update_);
  ::chmod(update_.c_str(), 0755);
  std::string manifest = "[Summary]\r\nCount=" + std::to_string(files.size()) + "\r\n";
  for (size_t i = 0; i < files.size(); ++i) {
    const UpdateFile& file = files[i];
    std::string relative = file.name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (!file.absent) WriteFile(update_ + relative, file.bytes);
    manifest += "[File" + std::to_string(i) + "]\r\nFileName=" + file.name + "\r\nIsMD5=1\r\nMD5=" +
                MD5(file.bytes).toString() + "\r\n";
  }
  WriteFile(update_ + "upgrademd5.ini", manifest);
}

pid_t PatchrunWorld::StartStub(const std::string& program, const std::string& mode) {
  const std::string path = install_ + program;
  std::filesystem::copy_file(PATCHRUN_STUB_CLIENT, path, std::filesystem::copy_options::overwrite_existing);
  ::chmod(path.c_str(), 0755);
  setenv("PATCHRUN_STUB_MODE", mode.c_str(), 1);
  const size_t before = vextest::ReadFile(stubLog_).size();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
  unsetenv("PATCHRUN_STUB_MODE");
  // Running once it has written its line (its signal disposition is set by then).
  for (int i = 0; i < 2000 && vextest::ReadFile(stubLog_).size() == before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  stubs_.push_back(pid);
  return pid;
}

void PatchrunWorld::EndStubs() {
  for (const pid_t pid : stubs_) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  stubs_.clear();
}

std::string PatchrunWorld::Log() const {
  bool bom = false;
  const std::string text = installertest::ReadLog(vexbase::Utf8ToWide(UpdateLogPath()), &bom);
  EXPECT_TRUE(bom);
  return text;
}

}  // namespace patchruntest
