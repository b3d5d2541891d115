/*
 * Checks that a JSON number, held as a double, becomes an integer by dropping its fraction, and
 * gives no value when the result does not fit the type.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "vexor/base/json_number.h"

namespace {

// The expected values of all three types are kept as int64_t, which is wide enough for each; an
// empty one means the conversion is refused.
struct JsonNumberCase {
  double number;
  std::optional<int64_t> asInt32, asInt64, asUint32;
};

TEST(VexbaseJsonNumber, ConvertsWhatFitsAndRefusesTheRest) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::optional<int64_t> none;
  // The range applies to the number without its fraction: 2147483647.9 still fits int32_t and -0.5
  // becomes 0 even for uint32_t. 9223372036854775808.0 is 2^63, one above the largest int64_t,
  // while -2^63 is the smallest and fits.
  const JsonNumberCase cases[] = {
      {0, 0, 0, 0},
      {42, 42, 42, 42},
      {12.7, 12, 12, 12},
      {-12.7, -12, -12, none},
      {-0.5, 0, 0, 0},
      {-1, -1, -1, none},
      {2147483647, 2147483647, 2147483647, 2147483647},
      {2147483647.9, 2147483647, 2147483647, 2147483647},
      {2147483648.0, none, 2147483648LL, 2147483648LL},
      {-2147483648.0, -2147483648LL, -2147483648LL, none},
      {-2147483649.0, none, -2147483649LL, none},
      {4294967296.0, none, 4294967296LL, none},
      {9223372036854775808.0, none, none, none},
      {-9223372036854775808.0, none, std::numeric_limits<int64_t>::min(), none},
      {9e73, none, none, none},
      {-9e73, none, none, none},
      {kInf, none, none, none},
      {-kInf, none, none, none},
      {std::numeric_limits<double>::quiet_NaN(), none, none, none},
  };
  for (const JsonNumberCase& c : cases) {
    SCOPED_TRACE(c.number);
    const auto int32 = vexbase::JsonNumberAs<int32_t>(c.number);
    const auto int64 = vexbase::JsonNumberAs<int64_t>(c.number);
    const auto uint32 = vexbase::JsonNumberAs<uint32_t>(c.number);
    // Compared first, so that a value on one side only is a failure; the guard below then keeps an
    // empty optional from being read.
    EXPECT_EQ(int32.has_value(), c.asInt32.has_value());
    if (int32 && c.asInt32) {
      EXPECT_EQ(*int32, *c.asInt32);
    }
    EXPECT_EQ(int64.has_value(), c.asInt64.has_value());
    if (int64 && c.asInt64) {
      EXPECT_EQ(*int64, *c.asInt64);
    }
    EXPECT_EQ(uint32.has_value(), c.asUint32.has_value());
    if (uint32 && c.asUint32) {
      EXPECT_EQ(static_cast<int64_t>(*uint32), *c.asUint32);
    }
  }
  // This is 2^64 - 2048, the largest double below 2^64. The next double is 2^64 itself, which is
  // refused.
  EXPECT_EQ(vexbase::JsonNumberAs<uint64_t>(18446744073709549568.0), 18446744073709549568ULL);
  EXPECT_FALSE(vexbase::JsonNumberAs<uint64_t>(18446744073709551616.0));
  EXPECT_FALSE(vexbase::JsonNumberAs<uint8_t>(256));
  EXPECT_EQ(vexbase::JsonNumberAs<int8_t>(-128), int8_t{-128});
}

}  // namespace
