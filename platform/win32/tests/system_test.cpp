/*
 * Checks the parts of the Win32 layer that need no window: error codes, command lines, the
 * registry and its text file, mutexes, library loading and multimedia timers. The registry tests
 * share one store, kept in registry.txt in the data folder, and the file tests replace that file
 * before they open a key. The timer test swaps the process clock for a manual one and puts it back
 * at the end. Apart from that shared state, each test sets up what it needs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "vexor/base/clock.h"
#include "vexor/base/damaged_files.h"
#include "vexor/base/debug_output.h"
#include "vexor/base/folders.h"
#include "vexor/base/text.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/windows.h"

namespace {

// Several errno values may share one code: EACCES and EPERM both become 5, access denied.
TEST(Win32Errors, ErrnoValuesMapToTheirWindowsCodes) {
  const std::pair<int, DWORD> table[] = {{0, 0},       {ENOENT, 2},   {ENOTDIR, 3},   {EACCES, 5},
                                         {EPERM, 5},   {EBUSY, 32},   {EEXIST, 183},  {EINPROGRESS, 997},
                                         {EINVAL, 87}, {ENOSPC, 112}, {ETIMEDOUT, 1460}};
  for (auto [error, code] : table) EXPECT_EQ(VexErrorFromErrno(error), code) << "errno " << error;
}

// The new thread must start at 0 rather than inherit 183, and the 5 it sets must not reach this
// thread.
TEST(Win32Errors, TheLastErrorIsKeptPerThread) {
  SetLastError(183);
  std::thread([] {
    EXPECT_EQ(GetLastError(), 0u);
    SetLastError(5);
  }).join();
  EXPECT_EQ(GetLastError(), 183u);
}

TEST(Win32CommandLine, ArgumentsSplitByTheCustomaryRules) {
  // Backslashes are special only before a quote. Two of them and a quote give one backslash and
  // open or close quoting, so the fourth row yields a\b c as one argument. One backslash and a
  // quote give a plain quote, and so does a doubled quote inside quoted text. An empty line gives
  // a non-null array with no arguments.
  const std::pair<const wchar_t*, std::vector<std::wstring>> table[] = {
      {L"vexor.exe normalLoginFull:a,b,\\\\.\\DISPLAY2", {L"vexor.exe", L"normalLoginFull:a,b,\\\\.\\DISPLAY2"}},
      {L"evhost  -h 1234 ", {L"evhost", L"-h", L"1234"}},
      {L"\"C:\\Program Files\\x.exe\" \"a b\" c", {L"C:\\Program Files\\x.exe", L"a b", L"c"}},
      {L"x a\\\\\"b c\" d", {L"x", L"a\\b c", L"d"}},
      {L"x a\\\"b", {L"x", L"a\"b"}},
      {L"x \"say \"\"hi\"\"\"", {L"x", L"say \"hi\""}},
      {L"", {}},
  };
  for (const auto& [line, expected] : table) {
    int count = -1;
    LPWSTR* argv = CommandLineToArgvW(line, &count);
    ASSERT_NE(argv, nullptr);
    // The strings are copied out because LocalFree below releases what argv points to.
    std::vector<std::wstring> got(argv, argv + count);
    EXPECT_EQ(got, expected) << "line: " << vexbase::WideToUtf8(line);
    LocalFree(argv);
  }
}

// Gives each test an open key with full access. TearDown closes the handle but does not delete the
// key, so values written by one test are not cleared for the next.
class Win32Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Vexor\\Client", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key_, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override { RegCloseKey(key_); }
  HKEY key_ = nullptr;
};

// The text has 19 characters, and sizes are in bytes with the terminator, so 20 * sizeof(wchar_t)
// is stored and reported. The path, line break, quotes and non-ASCII characters must all come back
// unchanged.
TEST_F(Win32Registry, TextValuesAreReturnedWithSizesAndShortBuffersGetMoreData) {
  const std::wstring text = L"D:\\\u5546\u5e97\\logs\n\"quoted\"";
  ASSERT_EQ(RegSetValueExW(key_, L"LogFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  DWORD type = 0, bytes = 0;
  // With a null buffer the call succeeds and reports the type and the size needed. The lower-case
  // name also shows that value names ignore case.
  ASSERT_EQ(RegQueryValueExW(key_, L"logfolder", nullptr, &type, nullptr, &bytes), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(bytes, (text.size() + 1) * sizeof(wchar_t));
  wchar_t small[4];
  DWORD smallBytes = sizeof(small);
  EXPECT_EQ(RegQueryValueExW(key_, L"LogFolder", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &smallBytes),
            ERROR_MORE_DATA);
  // A buffer of four characters is too short. The size passed in is replaced by the size needed,
  // so the caller can allocate and ask again.
  EXPECT_EQ(smallBytes, bytes);
  std::vector<wchar_t> buffer(text.size() + 1);
  DWORD size = bytes;
  ASSERT_EQ(RegQueryValueExW(key_, L"LogFolder", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(buffer.data()), text);
  EXPECT_EQ(RegQueryValueExW(key_, L"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

// The fixture created only the deepest key by name, so opening its parent shows that the levels
// between were created too. Deletion goes the other way: a key with a sub-key is refused, and the
// leaf can go.
TEST_F(Win32Registry, KeysOpenOnlyWhenCreatedAndValuesCanBeDeleted) {
  HKEY other;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Vexor\\Nothing", 0, KEY_READ, &other), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\VEXOR", 0, KEY_READ, &other), ERROR_SUCCESS)
      << "parents exist and names ignore case";
  RegCloseKey(other);
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(key_, L"AutoLogin", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  // A REG_DWORD must be exactly 4 bytes long, so 2 bytes are refused.
  EXPECT_EQ(RegSetValueExW(key_, L"Bad", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 2), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteValueW(key_, L"autologin"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key_, L"AutoLogin"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Vexor"), ERROR_ACCESS_DENIED) << "it has a sub-key";
  // The fixture's handle to this key is still open here. The delete succeeds anyway, and TearDown
  // closes the handle afterwards.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Vexor\\Client"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Vexor\\Client", 0, KEY_READ, &other), ERROR_FILE_NOT_FOUND);
}

// A damaged registry file is read as far as it goes, and the program's
// reporter (its log) is told the file and what was left out.
TEST(Win32RegistryFile, ADamagedFileIsSurvivedAndWhatItLostIsReportedWithItsName) {
  std::string randomBytes;
  uint32_t seed = 148;
  // A fixed seed gives the same 4096 bytes on every run. The top byte is taken because the low
  // bits of such a generator repeat after short periods.
  for (int i = 0; i < 4096; ++i) randomBytes.push_back(static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24));
  const std::string whole = "vexor-registry 1\nkey \"HKCU\\\\Software\\\\Vexor\"\nvalue 4 \"Count\" 12\n";
  struct Case {
    const char* name;
    std::string text;
    const char* reported;  // the start of the report; null: none
  };
  const Case cases[] = {
      {"whole", whole, nullptr},
      {"cut in a value", whole + "value 1 \"Name\" \"ab", "dropped 1 unreadable line, the first (line 4) a value that"},
      {"cut in a key", whole + "key \"HKCU\\\\Soft", "dropped 1 unreadable line, the first (line 4) a key that"},
      {"random bytes", randomBytes, "the first line is not \"vexor-registry 1\"; dropped "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, std::string>> reports;
    // The reporter holds a reference to this round's list, so it is removed below before the list
    // goes out of scope.
    vexbase::SetDamagedFileReporter(
        [&](const std::string& path, const std::string& what) { reports.emplace_back(path, what); });
    // The file is replaced in every round, so the open that follows must take up the new text and
    // not what an earlier round had loaded.
    vextest::WriteFile(vexbase::DataFolder() + "registry.txt", c.text);
    HKEY key = nullptr;
    const LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Vexor", 0, KEY_READ, &key);
    // For random bytes nothing is demanded of the open itself. What counts is that the call
    // returns and the damage is reported.
    if (c.text != randomBytes) {
      ASSERT_EQ(opened, ERROR_SUCCESS);
      DWORD count = 0, bytes = 4;
      EXPECT_EQ(RegQueryValueExW(key, L"Count", nullptr, nullptr, reinterpret_cast<BYTE*>(&count), &bytes), ERROR_SUCCESS);
      EXPECT_EQ(count, 12u) << "the readable lines are kept";
    }
    if (opened == ERROR_SUCCESS) RegCloseKey(key);
    vexbase::SetDamagedFileReporter(nullptr);
    if (!c.reported) {
      EXPECT_TRUE(reports.empty());
      continue;
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, vexbase::DataFolder() + "registry.txt");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The rest of the report may vary.
    EXPECT_EQ(reports[0].second.rfind(c.reported, 0), 0u) << reports[0].second;
  }
}

TEST(Win32RegistryFile, UnreadableLinesAreSkippedReportedAndTheRestKept) {
  vextest::WriteFile(vexbase::DataFolder() + "registry.txt",
                     "vexor-registry 1\n"
                     "key \"HKCU\\\\Software\"\n"
                     "value 4 \"Count\" 12\n"
                     "value 4 \"Broken\" twelve\n"
                     "garbage line\n"
                     "value 1 \"Name\" \"a\\x01b\"\n"
                     "value 3 \"Blob\" 0aff\n");
  // The capture has to exist before the key is opened, because reading the file is what produces
  // the report. No reporter is set here, so the text is expected in the debug output.
  vexbase::DebugOutputCapture debug;
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD count = 0, bytes = 4, type = 0;
  EXPECT_EQ(RegQueryValueExW(key, L"Count", nullptr, &type, reinterpret_cast<BYTE*>(&count), &bytes), ERROR_SUCCESS);
  EXPECT_EQ(count, 12u);
  EXPECT_EQ(RegQueryValueExW(key, L"Broken", nullptr, nullptr, nullptr, &bytes), ERROR_FILE_NOT_FOUND);
  wchar_t name[8];
  bytes = sizeof(name);
  EXPECT_EQ(RegQueryValueExW(key, L"Name", nullptr, nullptr, reinterpret_cast<BYTE*>(name), &bytes), ERROR_SUCCESS);
  // The literal is split because \x01b would be read as the single character 0x1B.
  EXPECT_EQ(std::wstring(name), std::wstring(L"a\x01" L"b"));
  unsigned char blob[4];
  bytes = sizeof(blob);
  EXPECT_EQ(RegQueryValueExW(key, L"Blob", nullptr, &type, blob, &bytes), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  // The four hex digits 0aff are two bytes, 0x0A and 0xFF.
  ASSERT_EQ(bytes, 2u);
  EXPECT_EQ(blob[1], 0xFF);
  ASSERT_FALSE(debug.Lines().empty());
  EXPECT_EQ(debug.Lines()[0], vexbase::DataFolder() + "registry.txt: dropped 2 unreadable lines, the first (line 4) a "
                                                      "value that does not parse\n");
  const DWORD seven = 7;
  // Setting a value writes the file again at once. The untouched values must keep their form,
  // including the escaped control character and the hex digits.
  ASSERT_EQ(RegSetValueExW(key, L"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4), ERROR_SUCCESS);
  const std::string rewritten = vextest::ReadFile(vexbase::DataFolder() + "registry.txt");
  EXPECT_NE(rewritten.find("value 4 \"Count\" 7\n"), std::string::npos);
  EXPECT_NE(rewritten.find("value 1 \"Name\" \"a\\x01b\"\n"), std::string::npos);
  EXPECT_NE(rewritten.find("value 3 \"Blob\" 0aff\n"), std::string::npos);
  RegCloseKey(key);
}

// The mutex is created owned, and the wait that follows takes it a second time. Two releases
// therefore succeed and the third fails. Until then another thread can neither take it nor release
// it.
TEST(Win32Mutex, OwnershipIsRecursivePerThread) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  std::thread([&] {
    EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_FALSE(ReleaseMutex(mutex));
  }).join();
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));
  // After the last release the mutex is free, so another thread gets it without waiting. It
  // releases it again before it ends.
  std::thread([&] {
    EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    ReleaseMutex(mutex);
  }).join();
  EXPECT_TRUE(CloseHandle(mutex));
  EXPECT_FALSE(CloseHandle(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The Windows name vexwin32_probe.dll must resolve to libvexwin32_probe.so, and the same name must
// find the module while it is loaded. Failures are checked twice, by the Windows error code and by
// the text of VexLastLoadError, which names what was looked for.
TEST(Win32Libraries, ADllNameLoadsTheSharedObjectBesideTheCaller) {
  HMODULE module = LoadLibraryW(L"vexwin32_probe.dll");
  ASSERT_NE(module, nullptr) << VexLastLoadError();
  auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "ProbeAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_NE(std::string(VexLastLoadError()).find("NoSuchExport"), std::string::npos);
  wchar_t path[512];
  ASSERT_GT(GetModuleFileNameW(module, path, 512), 0u);
  EXPECT_NE(std::wstring(path).find(L"libvexwin32_probe.so"), std::wstring::npos);
  // Looking up the handle takes no reference of its own, so the single FreeLibrary below is enough
  // to unload the module.
  EXPECT_EQ(GetModuleHandleW(L"vexwin32_probe.dll"), module);
  EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleW(L"vexwin32_probe.dll"), nullptr) << "unloaded with its last reference";
  EXPECT_EQ(LoadLibraryW(L"QZNothingHere.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_NE(std::string(VexLastLoadError()).find("libQZNothingHere.so"), std::string::npos);
}

// Atomic because the callbacks run on the timer thread while the test reads the value.
std::atomic<int> g_mmTicks{0};
// Adds the timer's user value. The periodic timer passes 1 and the one-shot 100, so the sum tells
// which of them fired and how often.
void CountMm(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) { g_mmTicks += static_cast<int>(user); }

TEST(Win32MultimediaTimers, CallbacksFollowTheManualClock) {
  // The timer thread outlives the test body, so the clock it read must too.
  static vexbase::ManualClock clock;
  vexbase::SetClock(&clock);
  g_mmTicks = 0;
  const UINT periodic = timeSetEvent(40, 1, CountMm, 1, TIME_PERIODIC);
  const UINT once = timeSetEvent(100, 1, CountMm, 100, TIME_ONESHOT);
  ASSERT_NE(periodic, 0u);
  ASSERT_NE(once, periodic);
  clock.AdvanceMs(39);
  // A short real pause gives the timer thread the chance to fire too early, which the check below
  // would notice.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(g_mmTicks, 0);
  clock.AdvanceMs(1);
  ASSERT_TRUE(vextest::WaitUntil([] { return g_mmTicks == 1; }));
  clock.AdvanceMs(80);  // periodic at 80 and 120, the one-shot at 100
  // One tick at 40, two more at 80 and 120, and the one-shot's 100 make 103. At 160 only the
  // periodic timer adds to it.
  ASSERT_TRUE(vextest::WaitUntil([] { return g_mmTicks == 103; }));
  clock.AdvanceMs(40);
  ASSERT_TRUE(vextest::WaitUntil([] { return g_mmTicks == 104; }));
  EXPECT_EQ(timeKillEvent(periodic), static_cast<UINT>(TIMERR_NOERROR));
  EXPECT_EQ(timeKillEvent(once), static_cast<UINT>(MMSYSERR_INVALPARAM)) << "a one-shot timer is gone after firing";
  // Ten more periods pass after the kill, and the sum must stay at 104.
  clock.AdvanceMs(400);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(g_mmTicks, 104);
  vexbase::SetClock(nullptr);
}

}  // namespace
