// Talk-back without a device: WAV files made by the ffmpeg program stand
// in for the microphone, a stand-in of the player module's Speak keeps what
// it is handed, and the reports reach a module of the driver window on the
// GUI thread (this test's thread). Also built under ThreadSanitizer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "hub/folders.h"
#include "hub_test_support.h"
#include "talk_test_support.h"

namespace talktest {
namespace {

// Passing 0 as StopRecord's second argument ends the talk without sending, yet the end is still
// reported, as em_StopSuc. The temporary file must be gone by then.
TEST_F(TalkBack, StopWithoutSendingSendsNothingAndLeavesNoFile) {
  ASSERT_TRUE(MakeWav(dir_.File("talk.wav"), 1.0));
  auto logic = LogicOver(dir_.File("talk.wav"));
  Record(*logic);
  EXPECT_TRUE(FileExists(CRecordLogic::TempRecordPath())) << "the capture is written in the user folder";
  // With a start position of 0, rfind can match only at index 0, so this checks that the path
  // begins with the user folder.
  EXPECT_EQ(CRecordLogic::TempRecordPath().rfind(GetUserFolder(), 0), 0u);
  // The return value is 1 for a fresh start as well, so it does not tell a caller whether a new
  // capture began.
  EXPECT_EQ(logic->StartRecord(kTalkWindow), 1) << "a capture runs already";

  // An ignored stop also returns 1; only Capturing() below shows that the capture survived it.
  EXPECT_EQ(logic->StopRecord(kOtherWindow, 1), 1) << "another window's stop does nothing";
  EXPECT_TRUE(logic->Capturing());
  ASSERT_EQ(logic->StopRecord(kTalkWindow, 0), 1);
  ASSERT_TRUE(reports_.WaitFor(EV_TALK_ENCODE_RESULT));
  EXPECT_EQ(reports_.ValuesOf(EV_TALK_ENCODE_RESULT), std::vector<int32_t>{CRecordLogic::em_StopSuc});
  EXPECT_TRUE(speaker_.Spoken().empty());
  EXPECT_FALSE(FileExists(CRecordLogic::TempRecordPath()));
  EXPECT_EQ(logic->StopRecord(0, 1), 1) << "no capture runs";
  for (const TalkReport& report : reports_.Seen()) EXPECT_EQ(report.threadId, GetCurrentThreadId());
}

// StartRecord returns 1 in these cases too: the failure arrives later as an EV_TALK_START_IND
// report carrying the reason.
TEST_F(TalkBack, ACaptureThatCannotStartReports2894AndStaysIdle) {
  ASSERT_TRUE(MakeWav(dir_.File("talk.wav"), 1.0));
  ASSERT_TRUE(MakeWav(dir_.File("wide.wav"), 1.0, 16000));
  struct Case {
    const char* name;
    std::string wav;
    bool blockTempFile;
    int32_t indication;
  };
  // Each case breaks one thing only. The last one uses a good WAV, so that the temporary file is
  // the sole cause of failure.
  const Case cases[] = {
      {"no input device", dir_.File("missing.wav"), false, CRecordLogic::kNoInputDevice},
      {"the device refuses the format", dir_.File("wide.wav"), false, CRecordLogic::kOpenDeviceFailed},
      {"the temporary file cannot be made", dir_.File("talk.wav"), true, CRecordLogic::kTempFileFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reports pile up over the cases, so each waits for one more than it found; waiting for a
    // single report would be met at once by the case before.
    const size_t before = reports_.ValuesOf(EV_TALK_START_IND).size();
    const std::string temp = CRecordLogic::TempRecordPath();
    if (c.blockTempFile) {
      // A folder in the file's place cannot be opened for writing, and the file inside keeps a
      // plain remove from clearing it away.
      vexbase::EnsureFolder(temp + "/");
      vextest::WriteFile(temp + "/keep", "x");
    }
    auto logic = LogicOver(c.wav);
    ASSERT_EQ(logic->StartRecord(kTalkWindow), 1);
    ASSERT_TRUE(reports_.WaitFor(EV_TALK_START_IND, before + 1));
    EXPECT_EQ(reports_.ValuesOf(EV_TALK_START_IND).back(), c.indication);
    ASSERT_TRUE(hubtest::PumpUntil([&] { return !logic->Capturing(); }));
    EXPECT_EQ(logic->StopRecord(kTalkWindow, 1), 1);
    EXPECT_FALSE(logic->Sending()) << "nothing to send";
    // Destroyed before the check, so that a report still waiting for this thread would be served
    // and counted.
    logic.reset();
    EXPECT_TRUE(reports_.ValuesOf(EV_TALK_ENCODE_RESULT).empty());
    if (c.blockTempFile) {
      // The inner file goes first, because remove deletes a folder only when it is empty.
      std::remove((temp + "/keep").c_str());
      std::remove(temp.c_str());
    }
  }
  EXPECT_TRUE(speaker_.Spoken().empty());
}

TEST_F(TalkBack, ACaptureThatRunsOnIsCutAtItsLimitAndSentWhole) {
  // Five seconds over the limit, so the cut and not the end of the input decides the length.
  ASSERT_TRUE(MakeWav(dir_.File("long.wav"), 45.0));
  auto logic = LogicOver(dir_.File("long.wav"));
  const std::string sent = TalkSent(*logic);
  EXPECT_LE(sent.size(), CRecordLogic::kSendBufferBytes);
  const double seconds = DecodedSeconds(sent, dir_);
  EXPECT_GT(seconds, 39.8);
  EXPECT_LT(seconds, 40.4) << "40 s of PCM at most, and not the 45 s recorded";
  EXPECT_FALSE(FileExists(CRecordLogic::TempRecordPath()));
}

TEST_F(TalkBack, ARefusedSendIsReportedAsAFailure) {
  ASSERT_TRUE(MakeWav(dir_.File("talk.wav"), 1.0));
  speaker_.refuse = true;
  auto logic = LogicOver(dir_.File("talk.wav"));
  Record(*logic);
  // Window 0 stops the running capture, whereas another window's handle is ignored.
  ASSERT_EQ(logic->StopRecord(0, 1), 1);
  ASSERT_TRUE(reports_.WaitFor(EV_TALK_ENCODE_RESULT));
  EXPECT_EQ(reports_.ValuesOf(EV_TALK_ENCODE_RESULT), std::vector<int32_t>{CRecordLogic::em_SendErr});
  EXPECT_FALSE(FileExists(CRecordLogic::TempRecordPath()));
}

TEST_F(TalkBack, ThePreparedClipIsMissingOrCancelled) {
  auto logic = LogicOver(dir_.File("unused.wav"));
  ASSERT_TRUE(logic->SendPreparedFile(kTalkWindow));
  ASSERT_TRUE(reports_.WaitFor(EV_TALK_SEND_RESULT));
  EXPECT_EQ(reports_.ValuesOf(EV_TALK_SEND_RESULT).back(), CRecordLogic::em_OpenFileErr);
  // A new clip is refused while one is being sent, so the first send must be over before the next
  // call.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return !logic->Sending(); }));

  // The clip is a pipe: the send waits in its read until the test has
  // cancelled it and written the clip.
  ASSERT_EQ(mkfifo(AlarmClip().c_str(), 0600), 0);
  ASSERT_TRUE(logic->SendPreparedFile(kTalkWindow));
  EXPECT_FALSE(logic->SendPreparedFile(kOtherWindow)) << "one clip at a time";
  logic->CancelPreparedFile();
  {
    // Opening a pipe for writing blocks until the reader has it open, and closing it at the end of
    // this block gives the reader its end of file.
    std::ofstream pipe(AlarmClip(), std::ios::binary);
    pipe << std::string(3000, '\x55');
  }
  // The first of the two reports is the missing clip's.
  ASSERT_TRUE(reports_.WaitFor(EV_TALK_SEND_RESULT, 2));
  EXPECT_EQ(reports_.ValuesOf(EV_TALK_SEND_RESULT).back(), CRecordLogic::em_StopSuc);
  EXPECT_TRUE(speaker_.Spoken().empty());
}

// A worker's report needs this thread, while the destructor here waits for the worker. Teardown
// must therefore go on serving reports while it joins, or both would wait forever.
TEST_F(TalkBack, TeardownJoinsEveryThreadWhileTheirReportsWaitForTheGuiThread) {
  ASSERT_TRUE(MakeWav(dir_.File("talk.wav"), 2.0));
  {
    auto logic = LogicOver(dir_.File("talk.wav"));
    Record(*logic);
    // Not pumped: the send's report waits for this thread, which then
    // tears the logic down.
    ASSERT_EQ(logic->StopRecord(kTalkWindow, 1), 1);
  }
  EXPECT_EQ(reports_.ValuesOf(EV_TALK_ENCODE_RESULT), std::vector<int32_t>{CRecordLogic::em_SendSuc})
      << "the report was served during the teardown";
  EXPECT_EQ(speaker_.Spoken().size(), 1u);
  {
    // This time the capture is still running when the logic is destroyed, with no StopRecord
    // before it.
    auto logic = LogicOver(dir_.File("talk.wav"));
    Record(*logic);
    EXPECT_TRUE(FileExists(CRecordLogic::TempRecordPath()));
  }
  EXPECT_FALSE(FileExists(CRecordLogic::TempRecordPath())) << "a talk ended by teardown is not kept";
  // The one report is the first block's.
  EXPECT_EQ(reports_.ValuesOf(EV_TALK_ENCODE_RESULT).size(), 1u) << "and not sent";
}


}  // namespace
}  // namespace talktest
