#include "RowGather.h"

#include "RowPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace videorender_test {
namespace {

using VEX_Common_Player::RowGather;

// The nearest texel of each of `count` pixels over texels [first, first +
// span) of a row, as the quad's point filter picks them.
std::vector<int> Columns(int count, double first, double span, int rowWidth) {
  std::vector<int> columns(static_cast<size_t>(count));
  for (int x = 0; x < count; ++x) {
    const double u = first + (x + 0.5) * span / count;
    columns[static_cast<size_t>(x)] = std::clamp(static_cast<int>(std::floor(u)), 0, rowWidth - 1);
  }
  return columns;
}

// Each case gathers from a row that is exactly rowWidth bytes of its own
// block, so a read past it is one the valgrind run of this test reports.
struct Case {
  int rowWidth;
  int count;
  double first, span;
};

TEST(RowGatherTest, EveryPixelGetsTheTexelOfItsColumnAtAnyScale) {
  std::mt19937 random(7);
  const Case cases[] = {
      {1920, 480, 0, 1920},    // a quarter: four loads a block
      {960, 240, 0, 960},      // its chroma
      {640, 480, 0, 640},      // four thirds: two loads
      {1920, 640, 0, 1920},    // a third: three loads
      {1920, 960, 0, 1920},    // a half
      {320, 1000, 0, 320},     // enlarged: one load, texels repeated
      {1920, 427, 0, 1920},    // 4.5: wider than four loads, through the table
      {1920, 300, 0, 1920},    // 6.4
      {1920, 1920, 0, 1920},   // one to one
      {200, 203, 0, 200},      // the last blocks reach the row's end
      {1920, 480, 700.3, 240}, // zoomed: the middle of the row
      {1920, 13, 0, 1920},     // fewer columns than a block
      {2, 480, 0, 2},          // a row narrower than one load
  };
  for (const int bits : VEX_Common_Player::kRowVectorLimits) {
    const VEX_Common_Player::ScopedRowVectorLimit limit(bits);
    SCOPED_TRACE("vectors of up to " + std::to_string(bits) + " bits");
    for (const Case& c : cases) {
      std::vector<uint8_t> row(static_cast<size_t>(c.rowWidth));
      for (uint8_t& texel : row) texel = static_cast<uint8_t>(random());
      const std::vector<int> columns = Columns(c.count, c.first, c.span, c.rowWidth);
      RowGather gather;
      gather.Plan(columns, c.rowWidth);
      ASSERT_EQ(gather.Count(), c.count);
      EXPECT_EQ(gather.First(), columns.front());
      EXPECT_EQ(gather.Last(), columns.back());
      std::vector<uint8_t> out(static_cast<size_t>(c.count) + 1, 0xA5);
      gather.Gather(row.data(), out.data());
      int wrong = 0;
      for (int x = 0; x < c.count; ++x) {
        if (out[static_cast<size_t>(x)] != row[static_cast<size_t>(columns[static_cast<size_t>(x)])]) ++wrong;
      }
      EXPECT_EQ(wrong, 0) << c.count << " columns from a row of " << c.rowWidth;
      EXPECT_EQ(out.back(), 0xA5) << "written past the last column: " << c.count << " from " << c.rowWidth;
    }
  }
}

TEST(RowGatherTest, APlanServesEveryRowAndANewPlanReplacesIt) {
  std::vector<uint8_t> rows(2 * 1920);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 131 + i / 1920);
  RowGather gather;
  gather.Plan(Columns(480, 0, 1920, 1920), 1920);
  gather.Plan(Columns(100, 0, 640, 1920), 1920);
  for (int r = 0; r < 2; ++r) {
    const uint8_t* row = rows.data() + static_cast<size_t>(r) * 1920;
    std::vector<uint8_t> out(100);
    gather.Gather(row, out.data());
    const std::vector<int> columns = Columns(100, 0, 640, 1920);
    for (int x = 0; x < 100; ++x) {
      ASSERT_EQ(out[static_cast<size_t>(x)], row[static_cast<size_t>(columns[static_cast<size_t>(x)])]) << r << ", " << x;
    }
  }
}

}  // namespace
}  // namespace videorender_test
