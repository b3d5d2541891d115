#pragma once
// The renderer's volume scale: percent of the user's slider against the
// output's attenuation in hundredths of a decibel (-10000 silent, 0 full).
#include <cstdint>

// 0 silent, 1-100 twenty decibels a decade below full, above 100 full.
int32_t PercentToAttenuation(uint32_t percent);
// 0 gives 100 and -10000 gives 0; the rest inverts PercentToAttenuation.
int32_t AttenuationToPercent(int32_t hundredthsDb);
