#pragma once
// Result codes of the player library's operations.
#include <cstdint>

constexpr int32_t VMP_OK = 0;
constexpr int32_t VMP_E_FAIL = static_cast<int32_t>(0x80000001u);
constexpr int32_t VMP_E_INVALID_ARG = static_cast<int32_t>(0x80000004u);
