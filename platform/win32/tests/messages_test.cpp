/*
 * Checks the order, the thread and the result of sent and posted messages within one process.
 * Windows live on a GUI thread, on a plain thread or on the test thread itself, and a recorder
 * notes what reached each of them. Where timing matters, a mutex locked by the test holds the
 * owner thread in place and an atomic flag tells when it got there, so the message under test
 * arrives in a known state.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gui_fixture.h"
#include "vexor/base/clock.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/win32/headless.h"

using namespace win32test;

namespace {

std::vector<UINT> Messages(const std::vector<Seen>& seen) {
  std::vector<UINT> out;
  for (auto& s : seen) out.push_back(s.msg);
  return out;
}

TEST(Win32Messages, SendsFromSeveralThreadsRunOnTheOwnerThreadInEachSendersOrder) {
  GuiThread gui;
  Recorder recorder;
  HWND hwnd = nullptr;
  // The window belongs to the thread that creates it, so it is made inside Run. Run waits, so hwnd
  // is set when it returns.
  gui.Run([&] { hwnd = CreateRecorder(&recorder); });
  std::vector<std::thread> senders;
  std::atomic<int> wrongResults{0};
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // The value carries both the sender and its position: sender 2 at step 6 sends 2006 and
        // expects 2007. Below, 2006 / 1000 gives back 2 and 2006 % 1000 gives 6.
        const WPARAM value = static_cast<WPARAM>(t * 1000 + i);
        if (SendMessageW(hwnd, WM_USER + 1, value, 0) != static_cast<LRESULT>(value + 1)) ++wrongResults;
      }
    });
  }
  for (auto& sender : senders) sender.join();
  EXPECT_EQ(wrongResults, 0);
  auto seen = recorder.Only(WM_USER + 1);
  ASSERT_EQ(seen.size(), 200u);
  // Holds the next expected step for each sender; senders may interleave freely, but none may
  // overtake itself.
  int next[4] = {0, 0, 0, 0};
  for (auto& s : seen) {
    EXPECT_EQ(s.threadId, gui.ThreadId());
    const int t = static_cast<int>(s.wParam / 1000);
    EXPECT_EQ(static_cast<int>(s.wParam % 1000), next[t]++) << "sender " << t << " out of order";
  }
}

TEST(Win32Messages, SentMessagesRunBeforePostedOnesWhatEverTheArrivalOrder) {
  GuiThread gui;
  Recorder recorder;
  HWND hwnd = nullptr;
  gui.Run([&] { hwnd = CreateRecorder(&recorder); });
  // Drops what was recorded during creation, since All is compared as a whole at the end.
  recorder.Clear();
  std::mutex gate;
  gate.lock();
  std::atomic<bool> inside{false};
  std::thread blocker([&] {
    gui.Run([&] {
      inside = true;
      // Keeps the GUI thread inside a handler until the gate opens, so the four messages below all
      // arrive before it can take one.
      std::lock_guard wait(gate);
    });
  });
  while (!inside) std::this_thread::yield();
  ASSERT_TRUE(PostMessageW(hwnd, WM_USER + 10, 0, 0));
  ASSERT_TRUE(PostMessageW(hwnd, WM_USER + 11, 0, 0));
  // Sent from another thread, SendNotifyMessageW returns without waiting for the handler, so the
  // join does not hang on the blocked GUI thread. Joining before the next one starts fixes the
  // order of the two.
  std::thread([&] { SendNotifyMessageW(hwnd, WM_USER + 20, 0, 0); }).join();
  std::thread([&] { SendNotifyMessageW(hwnd, WM_USER + 21, 0, 0); }).join();
  gate.unlock();
  blocker.join();
  gui.Run([] {});
  // Pumps on the GUI thread so that the posted messages have run before the record is read.
  gui.Run([] { vexwin32::headless::PumpUntilIdle(); });
  EXPECT_EQ(Messages(recorder.All()), (std::vector<UINT>{WM_USER + 20, WM_USER + 21, WM_USER + 10, WM_USER + 11}));
}

TEST(Win32Messages, ThreadsSendingToEachOtherDoNotDeadlock) {
  GuiThread a, b;
  Recorder recorderA, recorderB;
  HWND windowA = nullptr, windowB = nullptr;
  a.Run([&] { windowA = CreateRecorder(&recorderA); });
  b.Run([&] { windowB = CreateRecorder(&recorderB); });
  // A's handler sends to B, whose handler sends back to A while A waits.
  recorderA.onUser = [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_USER + 1) return 100 + SendMessageW(windowB, WM_USER + 2, 0, 0);
    return 3;
  };
  recorderB.onUser = [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 10 + SendMessageW(windowA, WM_USER + 3, 0, 0); };
  // The nested sends add up from the inside: 3 from A, 10 + 3 = 13 from B, then 100 + 13 = 113. If
  // A did not serve sends while waiting, this would hang.
  EXPECT_EQ(SendMessageW(windowA, WM_USER + 1, 0, 0), 113);
  ASSERT_EQ(recorderA.Only(WM_USER + 3).size(), 1u);
  EXPECT_EQ(recorderA.Only(WM_USER + 3)[0].threadId, a.ThreadId());
}

TEST(Win32Messages, ASenderBeingSentToServicesTheIncomingSend) {
  // The test thread owns a window and never pumps; it is reached only while
  // it waits in its own SendMessageW.
  Recorder mine;
  HWND own = CreateRecorder(&mine);
  GuiThread gui;
  Recorder recorder;
  HWND remote = nullptr;
  gui.Run([&] { remote = CreateRecorder(&recorder); });
  recorder.onUser = [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return SendMessageW(own, WM_USER + 7, 41, 0) * 2; };
  // The test window has no onUser and answers 41 + 1 = 42, which the remote handler doubles to 84.
  EXPECT_EQ(SendMessageW(remote, WM_USER + 6, 0, 0), 84);
  ASSERT_EQ(mine.Only(WM_USER + 7).size(), 1u);
  EXPECT_EQ(mine.Only(WM_USER + 7)[0].threadId, GetCurrentThreadId());
  DestroyWindow(own);
}

TEST(Win32Messages, PostedMessagesArriveInOrderAndADeadWindowRefusesPosts) {
  Recorder recorder;
  HWND hwnd = CreateRecorder(&recorder);
  for (WPARAM i = 0; i < 100; ++i) ASSERT_TRUE(PostMessageW(hwnd, WM_USER + 1, i, 0));
  vexwin32::headless::PumpUntilIdle();
  auto seen = recorder.Only(WM_USER + 1);
  ASSERT_EQ(seen.size(), 100u);
  for (WPARAM i = 0; i < 100; ++i) EXPECT_EQ(seen[i].wParam, i);
  ASSERT_TRUE(DestroyWindow(hwnd));
  // The handle outlives its window as a mere number. A post to it fails with an error, and a send
  // gives 0 where a live recorder would have answered 6.
  SetLastError(0);
  EXPECT_FALSE(PostMessageW(hwnd, WM_USER + 1, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 1, 5, 0), 0);
}

TEST(Win32Messages, AWindowWhoseThreadEndedIsGoneAndSendsToItReturnZero) {
  Recorder recorder;
  HWND hwnd = nullptr;
  // The thread ends without destroying its window, and the join makes sure that it has ended
  // before the checks.
  std::thread([&] { hwnd = CreateRecorder(&recorder); }).join();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 1, 5, 0), 0);
  EXPECT_FALSE(PostMessageW(hwnd, WM_USER + 1, 5, 0));
  EXPECT_TRUE(recorder.Only(WM_USER + 1).empty());
}

TEST(Win32Messages, ASenderBlockedOnAThreadThatEndsGetsZero) {
  Recorder recorder;
  HWND hwnd = nullptr;
  std::mutex gate;
  gate.lock();
  std::atomic<bool> created{false};
  std::thread owner([&] {
    hwnd = CreateRecorder(&recorder);
    created = true;
    std::lock_guard wait(gate);  // never pumps, then ends
  });
  while (!created) std::this_thread::yield();
  // Starts at -1 so that the 0 expected below must come from the send; an answered message would
  // have given 10.
  std::atomic<LRESULT> result{-1};
  std::thread sender([&] { result = SendMessageW(hwnd, WM_USER + 1, 9, 0); });
  // The sender may or may not be waiting already. If the owner ends first, the send finds no
  // window and yields 0 as well.
  gate.unlock();
  owner.join();
  sender.join();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(recorder.Only(WM_USER + 1).empty());
}

TEST(Win32Messages, ARecordSentByPointerIsValidDuringTheCall) {
  GuiThread gui;
  Recorder recorder;
  HWND hwnd = nullptr;
  gui.Run([&] { hwnd = CreateRecorder(&recorder); });
  std::string copied;
  recorder.onUser = [&](HWND, UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
    if (msg != WM_USER + 5) return 0;
    // Takes a copy while the sender is still blocked, as the record lives on the sender's stack.
    // Its length of 19 is the answer.
    copied = reinterpret_cast<const char*>(lParam);
    return static_cast<LRESULT>(copied.size());
  };
  std::thread([&] {
    char record[32] = "store 17, channel 3";
    EXPECT_EQ(SendMessageW(hwnd, WM_USER + 5, 0, reinterpret_cast<LPARAM>(record)), 19);
    // The last byte is left alone so that the record stays terminated.
    memset(record, 'x', sizeof(record) - 1);  // the receiver is done with it
  }).join();
  EXPECT_EQ(copied, "store 17, channel 3");
}

TEST(Win32Messages, SendMessageTimeoutGivesUpOnTheProcessClock) {
  vextest::ScopedManualClock clock;
  Recorder recorder;
  HWND hwnd = nullptr;
  std::mutex gate;
  gate.lock();
  std::atomic<bool> created{false};
  std::thread owner([&] {
    hwnd = CreateRecorder(&recorder);
    created = true;
    { std::lock_guard wait(gate); }
    vexwin32::headless::PumpUntilIdle();
  });
  while (!created) std::this_thread::yield();
  std::atomic<bool> finished{false};
  DWORD_PTR result = 77;
  LRESULT ok = 1;
  DWORD error = 0;
  std::thread sender([&] {
    ok = SendMessageTimeoutW(hwnd, WM_USER + 1, 1, 0, SMTO_NORMAL, 200, &result);
    // The last error belongs to the calling thread, so it has to be read here and not after the
    // join.
    error = GetLastError();
    finished = true;
  });
  // Each round moves the manual clock by 10 ms, so the 200 ms timeout takes about 20 rounds once
  // the sender waits. The real sleep lets the sender run, and the bound of 2000 rounds stops the
  // loop from going on for good.
  for (int i = 0; i < 2000 && !finished; ++i) {
    clock->AdvanceMs(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  sender.join();
  // Opened only after the sender has given up; the owner then pumps, which would run the abandoned
  // message if it were still queued.
  gate.unlock();
  owner.join();
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_TRUE(recorder.Only(WM_USER + 1).empty()) << "a message given up on must not run later";
}

TEST(Win32Messages, QuitComesAfterThePostedMessagesAndEndsGetMessage) {
  Recorder recorder;
  HWND hwnd = CreateRecorder(&recorder);
  // Quit is requested before the message is posted, yet the message has to come out first.
  PostQuitMessage(7);
  PostMessageW(hwnd, WM_USER + 1, 0, 0);
  MSG msg;
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  DestroyWindow(hwnd);
}

TEST(Win32Messages, ThreadMessagesNeedAThreadWithAQueue) {
  std::atomic<DWORD> id{0};
  std::atomic<WPARAM> got{0};
  std::thread worker([&] {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
    // Published only once the queue exists, so the test thread cannot post too early.
    id = GetCurrentThreadId();
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) got = msg.wParam;
  });
  while (!id) std::this_thread::yield();
  EXPECT_TRUE(PostThreadMessageW(id, WM_USER + 3, 42, 0));
  EXPECT_TRUE(PostThreadMessageW(id, WM_QUIT, 0, 0));
  worker.join();
  // WM_QUIT makes GetMessageW return 0 before the assignment, so the 42 is not overwritten.
  EXPECT_EQ(got, 42u);
  SetLastError(0);
  EXPECT_FALSE(PostThreadMessageW(id, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST(Win32Messages, PointerMessagesCannotBePosted) {
  Recorder recorder;
  HWND hwnd = CreateRecorder(&recorder);
  COPYDATASTRUCT data{1, 0, nullptr};
  // The refusal holds within one process too: a post returns before the message is handled, when
  // the pointer may no longer be good.
  EXPECT_FALSE(PostMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
  DestroyWindow(hwnd);
}

}  // namespace
