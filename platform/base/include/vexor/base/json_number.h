#pragma once
// The one conversion of a JSON number into an integer. Every JSON reader of
// the system holds a number as a double, whatever the text said ("9e73",
// "-1", "12.5"); casting such a double to an integer type it does not fit is
// undefined behaviour, so a reader asks here instead.
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace vexbase {

// `number` truncated toward zero (12.7 reads 12, -12.7 reads -12) as an
// `Integer`; nothing when it is not finite or its integer part lies outside
// `Integer` (a negative number for an unsigned type, 9e73 for any type).
template <typename Integer>
std::optional<Integer> JsonNumberAs(double number) {
  static_assert(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>);
  if (!std::isfinite(number)) return std::nullopt;
  const double whole = std::trunc(number);
  // Both limits are powers of two (or zero), so each is exact as a double.
  const double lowest = static_cast<double>(std::numeric_limits<Integer>::min());
  const double beyond = 2.0 * static_cast<double>(std::numeric_limits<Integer>::max() / 2 + 1);
  if (whole < lowest || whole >= beyond) return std::nullopt;
  return static_cast<Integer>(whole);
}

}  // namespace vexbase
