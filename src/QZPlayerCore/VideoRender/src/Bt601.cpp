/*
 * Builds the five 256-entry product tables once, on the first call, and gives later callers the
 * same table; the largest product, 2.017232 x 255 x 65536 (about 33.7 million), fits 32 bits
 * easily.
 */
#include "Bt601.h"

#include <cmath>

namespace VEX_Common_Player {

namespace {
int32_t Fixed(double coefficient, int value) { return static_cast<int32_t>(std::lround(coefficient * value * 65536.0)); }

Bt601Terms MakeBt601Terms() {
  Bt601Terms terms{};
  for (int i = 0; i < 256; ++i) {
    terms.luma[i] = Fixed(1.164383, i);
    terms.redV[i] = Fixed(1.596027, i);
    terms.greenU[i] = Fixed(0.391762, i);
    terms.greenV[i] = Fixed(0.812968, i);
    terms.blueU[i] = Fixed(2.017232, i);
  }
  return terms;
}
}  // namespace

const Bt601Terms& Bt601TermTable() {
  static const Bt601Terms terms = MakeBt601Terms();
  return terms;
}

}  // namespace VEX_Common_Player
