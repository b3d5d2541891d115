/*
 * Checks what processes can do with each other's windows, mutexes, registry values and process
 * handles. A helper program is started with a command line naming its role, and its answers come
 * back as message results, posted messages or its exit code. The window tests share a fixture that
 * starts a serving peer and waits for its window, so each body begins with a live foreign handle.
 * Replies posted to this process are recorded only while the test pumps its own messages, which is
 * why waits for them pump inside the condition.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "gui_fixture.h"
#include "peer_process.h"
#include "vexor/base/folders.h"
#include "vexor/testsupport/full_disk.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/headless.h"

using namespace win32test;

namespace {

HWND WaitForWindow(const wchar_t* className) {
  HWND found = nullptr;
  // The window appears some time after the peer starts, so the lookup is repeated. If the wait
  // runs out the result is null, and the caller has to check it.
  vextest::WaitUntil([&] { return (found = FindWindowW(className, nullptr)) != nullptr; });
  return found;
}

class Win32Processes : public ::testing::Test {
 protected:
  void SetUp() override {
    peer_ = std::make_unique<PeerProcess>(L"serve PeerWnd peer-1");
    ASSERT_TRUE(peer_->Started());
    remote_ = WaitForWindow(L"PeerWnd");
    ASSERT_NE(remote_, nullptr);
  }
  void TearDown() override {
    // Asks the peer's window to close after each test. A test that has already ended its peer sets
    // remote_ to null, and the IsWindow check covers a window that has gone in some other way.
    if (remote_ && IsWindow(remote_)) PostMessageW(remote_, WM_CLOSE, 0, 0);
  }
  std::unique_ptr<PeerProcess> peer_;
  HWND remote_ = nullptr;
};

TEST_F(Win32Processes, AWindowOfAnotherProcessIsFoundByClassAndAnswersSends) {
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(remote_, &pid), 0u);
  EXPECT_EQ(pid, peer_->Pid());
  EXPECT_TRUE(IsWindow(remote_));
  EXPECT_EQ(FindWindowW(nullptr, L"peer-1"), remote_);
  wchar_t text[32];
  // The returned lengths leave out the terminator: 6 for "peer-1" here and 7 for "PeerWnd" below.
  EXPECT_EQ(GetWindowTextW(remote_, text, 32), 6);
  EXPECT_STREQ(text, L"peer-1");
  EXPECT_EQ(GetClassNameW(remote_, text, 32), 7);
  EXPECT_STREQ(text, L"PeerWnd");
  // The peer answers this message with twice its wParam, so 21 gives 42; a result of 0 would mean
  // that the send did not get through.
  EXPECT_EQ(SendMessageW(remote_, WM_USER + 1, 21, 0), 42);
  Recorder recorder;
  HWND own = CreateRecorder(&recorder);
  // The upper 16 bits of a handle value tell which process's block it came from, so the two must
  // differ here.
  EXPECT_NE(VexHandleValue(own) >> 16, VexHandleValue(remote_) >> 16) << "each process has its own handle block";
  std::vector<HWND> all;
  EnumWindows([](HWND h, LPARAM l) {
    reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&all));
  EXPECT_NE(std::find(all.begin(), all.end(), remote_), all.end()) << "the other process's window is listed";
  EXPECT_NE(std::find(all.begin(), all.end(), own), all.end());
  DestroyWindow(own);
}

TEST_F(Win32Processes, PostsGoBothWaysInOrder) {
  Recorder recorder;
  HWND own = CreateRecorder(&recorder);
  // This window's handle value goes along in lParam so that the peer knows where to post its
  // reply. The peer adds 1 to wParam: message 3 carries 30 and comes back as 31.
  for (WPARAM i = 0; i < 20; ++i) ASSERT_TRUE(PostMessageW(remote_, WM_USER + 2, i * 10, VexHandleValue(own)));
  ASSERT_TRUE(vextest::WaitUntil([&] {
    // Replies wait in this thread's queue until it is pumped, so the condition has to pump before
    // it counts them.
    vexwin32::headless::PumpUntilIdle();
    return recorder.Only(WM_USER + 3).size() == 20;
  }));
  auto seen = recorder.Only(WM_USER + 3);
  for (WPARAM i = 0; i < 20; ++i) EXPECT_EQ(seen[i].wParam, i * 10 + 1);
  DestroyWindow(own);
}

TEST_F(Win32Processes, CopyDataIsMarshalledBothWaysDuringTheSend) {
  Recorder recorder;
  std::string received;
  ULONG_PTR tag = 0;
  recorder.also.clear();
  HWND own = CreateRecorder(&recorder);
  // The unary plus turns the lambda into a plain function pointer, which works only without
  // captures. The procedure therefore gets its targets through the window's user data, set below
  // before anything sends WM_COPYDATA to it.
  SetWindowLongPtrW(own, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_COPYDATA) {
      auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
      auto* sink = reinterpret_cast<std::pair<std::string*, ULONG_PTR*>*>(GetWindowLongPtrW(h, GWLP_USERDATA));
      // Copied with an explicit length because the payload is UTF-16 and has zero bytes in it, and
      // copied at once because the data is meant for use during the call.
      sink->first->assign(static_cast<const char*>(data->lpData), data->cbData);
      *sink->second = data->dwData;
      return 1;
    }
    return DefWindowProcW(h, m, w, l);
  }));
  std::pair<std::string*, ULONG_PTR*> sink{&received, &tag};
  SetWindowLongPtrW(own, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&sink));
  const std::u16string account = u"shop-7 account";
  // The size is in bytes and includes the terminator: 14 characters plus 1, times 2, is 30. The
  // peer answers size plus tag, here 30 + 3 = 33.
  COPYDATASTRUCT data{3, static_cast<DWORD>((account.size() + 1) * 2), const_cast<char16_t*>(account.c_str())};
  EXPECT_EQ(SendMessageW(remote_, WM_COPYDATA, reinterpret_cast<WPARAM>(own), reinterpret_cast<LPARAM>(&data)),
            static_cast<LRESULT>(data.cbData + 3));
  // The peer answered with a send of its own while this thread waited.
  EXPECT_EQ(tag, 103u);
  const std::string sent(reinterpret_cast<const char*>(account.c_str()), data.cbData);
  // The peer sends the bytes back in reverse, so the two zero bytes of the terminator come first.
  // A payload cut at a zero byte would fail this comparison.
  EXPECT_EQ(received, std::string(sent.rbegin(), sent.rend()));
  DestroyWindow(own);
}

TEST_F(Win32Processes, PointerMessagesAreRefusedAcrossProcesses) {
  // Clears any older error, so that the code read below must come from this send.
  SetLastError(0);
  EXPECT_EQ(SendMessageW(remote_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"changed")), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The text is read back to show that the refused WM_SETTEXT had no effect on the peer's window.
  wchar_t text[32];
  GetWindowTextW(remote_, text, 32);
  EXPECT_STREQ(text, L"peer-1");
  COPYDATASTRUCT data{1, 0, nullptr};
  EXPECT_FALSE(PostMessageW(remote_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
}

TEST_F(Win32Processes, AForeignWindowCanBePlacedShownAndParented) {
  EXPECT_TRUE(SetWindowPos(remote_, HWND_TOPMOST, 1920, 0, 1280, 1024, SWP_SHOWWINDOW));
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(remote_, &rect));
  EXPECT_EQ(rect.left, 1920);
  EXPECT_EQ(rect.bottom, 1024);
  EXPECT_TRUE(IsWindowVisible(remote_));
  // ShowWindow returns whether the window was visible before the call, so hiding a shown window
  // gives TRUE.
  EXPECT_TRUE(ShowWindow(remote_, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(remote_));
  EXPECT_EQ(GetWindow(remote_, GW_OWNER), nullptr);
  Recorder recorder;
  HWND host = CreateRecorder(&recorder, WS_POPUP | WS_VISIBLE, nullptr, 100, 100, 800, 600);
  // A local child of a foreign parent sits inside it on the screen.
  HWND child = CreateRecorder(&recorder, WS_CHILD, remote_, 5, 6, 10, 10);
  ASSERT_NE(child, nullptr);
  GetWindowRect(child, &rect);
  // The child's position counts from the parent's client origin at 1920,0: 1920 + 5 = 1925 across
  // and 0 + 6 = 6 down.
  EXPECT_EQ(rect.left, 1925);
  EXPECT_EQ(rect.top, 6);
  EXPECT_EQ(GetParent(child), remote_);
  // And the foreign window can be given a parent of ours.
  EXPECT_EQ(SetParent(remote_, host), GetDesktopWindow());
  // A result of 0 alone could also mean an old style of 0, so the next line checks that the style
  // is still nonzero.
  EXPECT_EQ(SetWindowLongPtrW(remote_, GWL_STYLE, 0), 0) << "styles of another process are read-only here";
  EXPECT_NE(GetWindowLongW(remote_, GWL_STYLE), 0);
  DestroyWindow(child);
  DestroyWindow(host);
}

TEST_F(Win32Processes, AFinishedProcessLeavesNoWindowBehind) {
  const HWND gone = remote_;
  ASSERT_TRUE(PostMessageW(gone, WM_CLOSE, 0, 0));
  // Waiting for the exit makes the checks below free of a race with the peer's shutdown. A living
  // peer would have answered the send with 2, not 0.
  EXPECT_EQ(peer_->Join(), 0);
  EXPECT_FALSE(IsWindow(gone));
  EXPECT_EQ(SendMessageW(gone, WM_USER + 1, 1, 0), 0);
  EXPECT_FALSE(PostMessageW(gone, WM_USER + 1, 1, 0));
  EXPECT_EQ(FindWindowW(L"PeerWnd", nullptr), nullptr);
  // Tells TearDown that there is no window left to close.
  remote_ = nullptr;
}

// Finds the socket path under which a window's process can be reached. The block file is numbered
// one below the upper half of the handle value: a value of 0x30004 leads to block-2. The first
// line of the file is the path; without a newline the whole text is returned.
std::string EndpointOf(HWND hwnd) {
  const std::string block = vexbase::DataFolder() + "run/block-" + std::to_string((VexHandleValue(hwnd) >> 16) - 1);
  const std::string text = vextest::ReadFile(block);
  return text.substr(0, text.find('\n'));
}

TEST_F(Win32Processes, EachProcessRegistersItsHandleBlockInTheRuntimeFolder) {
  Recorder recorder;
  HWND own = CreateRecorder(&recorder);
  const std::string mine = EndpointOf(own), theirs = EndpointOf(remote_);
  // rfind with start position 0 can match only at the beginning, so this is a prefix test; what
  // follows the process id and dash is left open.
  EXPECT_EQ(mine.rfind(vexbase::DataFolder() + "run/p" + std::to_string(GetCurrentProcessId()) + "-", 0), 0u) << mine;
  EXPECT_EQ(theirs.rfind(vexbase::DataFolder() + "run/p" + std::to_string(peer_->Pid()) + "-", 0), 0u) << theirs;
  DestroyWindow(own);
}

// The entries of the runtime folder whose names start with "block-": the
// half-made claims (".new") and the claims that are not files of their own.
struct BlockEntries {
  int halfMade = 0;
  int notFiles = 0;
};

BlockEntries BlockEntriesOfRuntimeFolder() {
  BlockEntries entries;
  for (const auto& entry : std::filesystem::directory_iterator(vexbase::DataFolder() + "run/")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("block-", 0) != 0) continue;
    if (entry.path().extension() == ".new") ++entries.halfMade;
    // is_regular_file follows links, so a link to a regular file would pass as one; is_symlink
    // catches it. An entry can add to both counters.
    if (!entry.is_regular_file() || entry.is_symlink()) ++entries.notFiles;
  }
  return entries;
}

// A process whose disk takes no more data (started under a file size limit
// of 0, as on a full file system) still has its windows reached by the
// others: found by class, sent to and posting back; it leaves no half-made
// claim behind while it runs, and none at all once it ended.
TEST(Win32ProcessesOnAFullDisk, AProcessWhoseDiskIsFullIsFoundAnswersAndLeavesNoClaimBehind) {
  Recorder recorder;
  HWND own = CreateRecorder(&recorder);
  std::unique_ptr<PeerProcess> peer;
  {
    // The guard's scope covers just the start of the peer, which is thus made under the limit,
    // while the rest of the test runs after the guard has gone.
    vextest::FullDisk full(0);
    peer = std::make_unique<PeerProcess>(L"serve FullDiskPeerWnd peer-2");
  }
  ASSERT_TRUE(peer->Started());
  HWND remote = nullptr;
  vextest::WaitUntil([&] { return (remote = FindWindowW(L"FullDiskPeerWnd", nullptr)) != nullptr; }, 60000);
  ASSERT_NE(remote, nullptr) << "the full-disk process's window is found by its class";
  EXPECT_TRUE(IsWindow(remote));
  EXPECT_EQ(SendMessageW(remote, WM_USER + 1, 21, 0), 42);
  ASSERT_TRUE(PostMessageW(remote, WM_USER + 2, 7, VexHandleValue(own)));
  EXPECT_TRUE(vextest::WaitUntil(
      [&] {
        vexwin32::headless::PumpUntilIdle();
        return recorder.Only(WM_USER + 3).size() == 1;
      },
      60000))
      << "it reaches this process's window";
  // Read while the peer is still running; the claim itself is checked only after Join, when the
  // peer has ended. Both counts cover the whole folder, not just this peer's entries.
  EXPECT_EQ(BlockEntriesOfRuntimeFolder().halfMade, 0);
  ASSERT_TRUE(PostMessageW(remote, WM_CLOSE, 0, 0));
  EXPECT_EQ(peer->Join(60000), 0);
  EXPECT_EQ(BlockEntriesOfRuntimeFolder().notFiles, 0) << "its claim went with it";
  DestroyWindow(own);
}

TEST_F(Win32Processes, MalformedRequestsAreDroppedAndTheServerKeepsAnswering) {
  const std::string endpoint = EndpointOf(remote_);
  // The lengths are given explicitly because the bytes include zeros, at which a string built from
  // the bare literal would stop.
  const std::string junk[] = {std::string("\xff\xff\xff\x7f", 4), std::string("\x03\0\0\0abc", 7),
                              std::string("\x02\0\0", 3)};
  for (const std::string& bytes : junk) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less leaves room for the terminator, which the zeroed address already supplies.
    ASSERT_LT(endpoint.size(), sizeof(address.sun_path));
    memcpy(address.sun_path, endpoint.c_str(), endpoint.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    // Ends the sending direction only. The server sees that no more bytes will come, while this
    // side can still read an answer.
    shutdown(fd, SHUT_WR);
    char answer[16];
    // A result of 0 means that the server closed the connection without sending anything; an error
    // would give -1.
    EXPECT_EQ(recv(fd, answer, sizeof(answer), 0), 0) << "no answer to a malformed request";
    close(fd);
  }
  EXPECT_EQ(SendMessageW(remote_, WM_USER + 1, 4, 0), 8);
}

TEST(Win32SharedState, ANamedMutexIsSeenByOtherProcessesWhileItIsHeld) {
  // FALSE means that the mutex is created without being owned. What the other processes notice is
  // that the name exists, and an open handle is enough for that.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"ENSURE_ONE_SCREENLET");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE again = CreateMutexW(nullptr, FALSE, L"ENSURE_ONE_SCREENLET");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(again);
  // The peer hands back the error code of its own attempt as its exit code. The first handle is
  // still open here, so closing the second did not free the name.
  EXPECT_EQ(PeerProcess(L"mutex ENSURE_ONE_SCREENLET").Join(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(PeerProcess(L"mutex OTHER_NAME").Join(), 0);
  CloseHandle(mutex);
  // With the last handle closed the name is gone, so the peer creates the mutex afresh and exits
  // with 0.
  EXPECT_EQ(PeerProcess(L"mutex ENSURE_ONE_SCREENLET").Join(), 0);
}

TEST(Win32SharedState, RegistryValuesPersistAcrossProcesses) {
  HKEY key;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\VexorTest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  // The test needs a registry without this key at the start; a key left by an earlier run would be
  // reported as opened, not created.
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  const wchar_t account[] = L"shop-7";
  ASSERT_EQ(RegSetValueExW(key, L"Account", 0, REG_SZ, reinterpret_cast<const BYTE*>(account), sizeof(account)),
            ERROR_SUCCESS);
  const DWORD count = 4994;
  ASSERT_EQ(RegSetValueExW(key, L"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4), ERROR_SUCCESS);
  // Each Join waits for its peer to end, so the check sees the values written above and the write
  // is complete before the query below.
  EXPECT_EQ(PeerProcess(L"registry-check").Join(), 0);
  EXPECT_EQ(PeerProcess(L"registry-write").Join(), 0);
  DWORD value = 0, bytes = sizeof(value), type = 0;
  EXPECT_EQ(RegQueryValueExW(key, L"frompeer", nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes), ERROR_SUCCESS);
  EXPECT_EQ(value, 7777u);
  RegCloseKey(key);
}

TEST(Win32ProcessControl, StartedProgramsAreListedWaitedForAndEnded) {
  EXPECT_EQ(PeerProcess(L"exit 3").Join(), 3);
  PeerProcess sleeper(L"sleep");
  ASSERT_TRUE(sleeper.Started());
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(sleeper.Handle(), &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  // Process32FirstW needs the structure's size filled in beforehand.
  entry.dwSize = sizeof(entry);
  bool listed = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == sleeper.Pid()) {
      // The entry is overwritten at each step, so the verdict is kept in a flag when the process
      // id matches.
      listed = wcscmp(entry.szExeFile, L"vexwin32_peer") == 0 && entry.th32ParentProcessID == GetCurrentProcessId();
    }
  }
  CloseHandle(snapshot);
  EXPECT_TRUE(listed);
  // A timeout of 0 only asks for the state, so a running process gives WAIT_TIMEOUT at once.
  EXPECT_EQ(WaitForSingleObject(sleeper.Handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_TRUE(TerminateProcess(sleeper.Handle(), 5));
  EXPECT_EQ(sleeper.Join(), 5);
  // CreateProcessW takes a writable command line, hence a string of its own and not a literal.
  std::wstring missing = L"no_such_program.exe";
  PROCESS_INFORMATION info{};
  EXPECT_FALSE(CreateProcessW(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
