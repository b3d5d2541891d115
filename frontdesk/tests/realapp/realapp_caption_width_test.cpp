// A live cell's caption strip is as wide as its name as drawn: in the small
// cells of a 4x4 split on a 1280x800 screen, a Latin and a Chinese camera
// name each lie whole inside their cell, with the strip's margin before
// the text and the picture beside the strip.
#include <gtest/gtest.h>
#include <json/json.h>
#include <vexor/testsupport/temp_dir.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kCaptionWidthWaitMs = 60000;
constexpr int64_t kTillsDevice = 50002;  // Harbour City Store 1's four-channel camera
constexpr char kChineseChannel[] = "收银台";
constexpr uint32_t kStripGrey = 0x333333;

// How a column of the caption's band looks.
struct Column {
  bool strip = true;  // only the strip's grey and the text's white-on-grey
  bool ink = false;   // a bright pixel of the text
};

bool Neutral(uint32_t pixel, int* level) {
  const int r = static_cast<int>((pixel >> 16) & 0xFF), g = static_cast<int>((pixel >> 8) & 0xFF),
            b = static_cast<int>(pixel & 0xFF);
  *level = (r + g + b) / 3;
  return std::abs(r - g) <= 12 && std::abs(g - b) <= 12;
}

std::vector<Column> Columns(const realapp::Image& band) {
  std::vector<Column> columns(static_cast<size_t>(band.width));
  for (int x = 0; x < band.width; ++x) {
    for (int y = 0; y < band.height; ++y) {
      int level = 0;
      const bool neutral = Neutral(band.At(x, y), &level);
      if (!neutral || level < static_cast<int>(kStripGrey & 0xFF) - 8) columns[static_cast<size_t>(x)].strip = false;
      if (neutral && level >= 0xA0) columns[static_cast<size_t>(x)].ink = true;
    }
  }
  return columns;
}

class FrontdeskRealAppCaptionWidth : public ::testing::Test {
 protected:
  // The demonstration world with one channel of the store's camera named in
  // Chinese.
  std::string WorldWithChineseChannel() {
    return realapp::EditedDemoWorld(temp_.File("world.json"), [](Json::Value& world) {
      for (Json::Value& device : world["devices"]) {
        if (device["device_auto_id"].asInt64() != kTillsDevice) continue;
        for (Json::Value& channel : device["channels"])
          if (channel["name"].asString() == "Aisles") channel["name"] = kChineseChannel;
      }
    });
  }

  realapp::Rect Cell(size_t index) {
    return session_.probe().Find("VideoWnd" + std::to_string(index)).value_or(realapp::Control{}).rect;
  }

  void PlayInCell(size_t index, const std::string& channel) {
    ASSERT_TRUE(session_.Click("VideoWnd" + std::to_string(index))) << index;
    ASSERT_TRUE(session_.DoubleClickText(channel + "[")) << channel;
    const realapp::Rect area = Cell(index).Inset(4);
    ASSERT_TRUE(realapp::WaitUntil([&] { return session_.screen().Moves(area, 1500); }, 30000))
        << channel << " in cell " << index << "; " << session_.SaveScreen("no-picture");
  }

  // The caption of the cell, once drawn: the strip begins inside the cell
  // with the picture before it, and the text begins after the strip's
  // margin (a strip reckoned too narrow cuts the text's start, one too wide
  // runs out of the cell and cuts its end).
  void ExpectWholeCaption(size_t index, const std::string& caption) {
    std::optional<realapp::Control> label;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          // Shown and laid out: a name window shown for the first time
          // places its label when it first paints.
          return (label = session_.probe().FindText(caption)).has_value() && label->visible && label->rect.Height() > 4;
        },
        15000))
        << caption << "; " << session_.SaveScreen("no-caption");
    realapp::Rect band;
    int stripStart = -1;
    int inkStart = -1;
    std::vector<Column> columns;
    // The label's place is read again with each look: a caption shown at
    // once may be laid out in its strip a moment later.
    const bool drawn = realapp::WaitUntil(
        [&] {
          label = session_.probe().FindText(caption);
          if (!label || !label->visible) return false;
          const realapp::Rect cell = Cell(index);
          band = realapp::Rect{cell.left + 3, label->rect.top + 2, cell.right - 3, label->rect.bottom - 2};
          if (band.Empty()) return false;
          columns = Columns(session_.screen().Grab(band));
          stripStart = static_cast<int>(columns.size());
          while (stripStart > 0 && columns[static_cast<size_t>(stripStart - 1)].strip) --stripStart;
          inkStart = stripStart;
          while (inkStart < static_cast<int>(columns.size()) && !columns[static_cast<size_t>(inkStart)].ink) ++inkStart;
          return inkStart < static_cast<int>(columns.size());
        },
        10000);
    ASSERT_TRUE(drawn) << caption << ": no text in its strip (label " << (label ? label->rect.Text() : "gone")
                       << ", band " << band.Text() << "); " << session_.SaveScreen("caption-band");
    EXPECT_GT(stripStart, 0) << caption << ": the strip fills the cell's width from its left border (" << band.Text()
                             << "); " << session_.SaveScreen("caption-wide");
    EXPECT_GE(inkStart - stripStart, 6) << caption << ": the text begins at the strip's edge, cut; "
                                        << session_.SaveScreen("caption-cut");
  }

  vextest::TempDir temp_;
  realapp::Session session_;
};

TEST_F(FrontdeskRealAppCaptionWidth, LatinAndChineseNamesLieWholeInTheirSmallCells) {
  realapp::Session::Options options;
  options.world = WorldWithChineseChannel();
  ASSERT_FALSE(options.world.empty());
  options.width = 1280;
  options.height = 800;
  options.english = false;
  std::string error;
  ASSERT_TRUE(session_.Start(options, &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kCaptionWidthWaitMs)) << "signed in by hand-over";
  ASSERT_TRUE(session_.WaitForControl("VideoWnd3")) << "the live grid";
  ASSERT_TRUE(session_.PickSplit(16)) << session_.Problem();
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.VideoCells().size() == 16; }, 10000)) << "sixteen cells";
  std::string problem;
  ASSERT_TRUE(realapp::OpenDemoStore(session_, "East region", "Harbour City", "Harbour City Store 1", &problem))
      << problem;
  ASSERT_NO_FATAL_FAILURE(PlayInCell(0, "Tills"));
  ASSERT_NO_FATAL_FAILURE(PlayInCell(1, kChineseChannel));
  ExpectWholeCaption(0, "Harbour City Store 1-Tills");
  ExpectWholeCaption(1, std::string("Harbour City Store 1-") + kChineseChannel);
}

}  // namespace
