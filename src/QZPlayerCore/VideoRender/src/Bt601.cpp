#include "Bt601.h"

namespace VEX_Common_Player {

namespace {
Bt601Terms MakeBt601Terms() {
  Bt601Terms terms{};
  for (int i = 0; i < 256; ++i) {
    const float value = static_cast<float>(i) / 255.0f;
    terms.luma[i] = 1.164383f * value;
    terms.redV[i] = 1.596027f * value;
    terms.greenU[i] = 0.391762f * value;
    terms.greenV[i] = 0.812968f * value;
    terms.blueU[i] = 2.017232f * value;
  }
  return terms;
}
}  // namespace

const Bt601Terms& Bt601TermTable() {
  static const Bt601Terms terms = MakeBt601Terms();
  return terms;
}

}  // namespace VEX_Common_Player
