// A loss-prevention trade's download with its receipt, in the real client
// under Xvfb against the simulator's demonstration world: the trade list's
// download, the camera choice's overlay download; the client shows its
// downloads at once, the record is composed, and the file's picture at the
// trade carries the receipt's half-dark window at (5, 100).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "realapp_harness.h"

namespace {

constexpr int kPageWaitMs = 45000;
// The world's 90 s clip of the till's camera is downloaded at once and
// composed picture by picture with the receipt and the account's
// watermark: minutes on a busy machine.
constexpr int kComposeWaitMs = 600000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The file's picture `seconds` in, as 8-bit luma rows; empty when it could
// not be read.
std::vector<unsigned char> LumaAt(const std::string& file, double seconds) {
  const std::string command = "ffmpeg -v error -ss " + std::to_string(seconds) + " -i '" + file +
                              "' -frames:v 1 -f rawvideo -pix_fmt gray -";
  std::vector<unsigned char> luma;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    unsigned char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) luma.insert(luma.end(), buffer, buffer + got);
    pclose(pipe);
  }
  if (luma.size() != static_cast<size_t>(kWidth) * kHeight) luma.clear();
  return luma;
}

int MeanLuma(const std::vector<unsigned char>& luma, int left, int top, int right, int bottom) {
  long long sum = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) sum += luma[static_cast<size_t>(y) * kWidth + x];
  return static_cast<int>(sum / ((right - left) * (bottom - top)));
}

// The composed download: the MP4 file once none of its side files is left.
bool Composed(const std::string& folder, std::string* mp4) {
  std::error_code error;
  std::string found;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.find("-cash.mp4") == std::string::npos) continue;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mp4") == 0) {
      found = entry.path().string();
    } else {
      return false;
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().extension() == ".png") return false;
  *mp4 = found;
  return !found.empty();
}

TEST(FrontdeskRealAppReceiptDownload, ATradesDownloadWithTheReceiptCarriesTheReceipt) {
  realapp::Session session;
  std::string error;
  ASSERT_TRUE(session.StartMaximised(realapp::Session::Options{}, &error)) << error;
  ASSERT_TRUE(session.ClickUntilShown("BtnAppCenter", "BtnCashProtect"));
  // A click before the organisation tree is ready only selects the button.
  ASSERT_TRUE(session.ClickUntilShown("BtnCashProtect", "BtnCashpHousePage"));
  ASSERT_TRUE(session.ClickUntilShown("BtnCashpHousePage", "btnCashHDownload"));
  // The first row is the world's refund HC2-R00202 of yesterday 10:15,
  // whose till's camera recorded the quarter hour around it.
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.ShownTexts("LbCashId").count("HC2-R00202") == 1; }, kPageWaitMs))
      << "the trade list";
  ASSERT_TRUE(session.Click("btnCashHDownload"));
  ASSERT_TRUE(session.WaitForWindow("CDlgCashSelectDev", kPageWaitMs)) << "the camera choice";
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.ClickIn("CDlgCashSelectDev", "BtnDlOverlayVideo"); },
                                 kPageWaitMs));
  // The client shows its downloads while the receipt is still asked for.
  ASSERT_TRUE(session.ShownControl("DownLoadingList", kPageWaitMs)) << "the downloads tab";
  const std::string folder =
      session.client().DataFolder() + "Users/" + session.sim().Account() + "/recordsave/";
  std::string mp4;
  ASSERT_TRUE(realapp::WaitUntil([&] { return Composed(folder, &mp4); }, kComposeWaitMs))
      << "no composed download in " << folder;
  session.SaveScreen("composed");

  EXPECT_EQ(realapp::CommandOutput("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height "
                                   "-of csv=p=0 '" + mp4 + "'"),
            "h264,1920,1080\n");
  // 60 s into the task's span is the trade's minute: the receipt's window
  // (white on half-transparent black, 450 x 310 at (5, 100)) halves the red
  // bar at the left, which shows at full brightness below it.
  const std::vector<unsigned char> luma = LumaAt(mp4, 60.0);
  ASSERT_FALSE(luma.empty()) << mp4;
  const int under = MeanLuma(luma, 120, 104, 300, 400);
  const int below = MeanLuma(luma, 120, 420, 300, 520);
  EXPECT_GT(below, 40) << "the camera's picture";
  EXPECT_LT(under * 10, below * 7) << "the receipt's window over the video: " << under << " under it, " << below
                                   << " below it";
}

}  // namespace
