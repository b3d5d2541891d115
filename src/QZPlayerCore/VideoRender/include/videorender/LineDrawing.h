#pragma once
// Straight lines drawn into pictures: the video thread's detection boxes on
// planar 4:2:0 pictures and the hardware renderer's on 32-bit back buffers.
// A line is a supercover line (every pixel the ideal segment passes
// through, both pixels where it crosses a pixel corner exactly). Both answer
// 0, or 0x80000004 for a null picture or a point outside it (logged).
#include <cstdint>

#include "videorender/IVideoRender.h"

namespace VEX_Common_Player {

constexpr int kLineBadArgument = static_cast<int>(0x80000004);

// `colour` is 0xRRGGBB, turned into video-range Y'CbCr; chroma is written at
// half resolution. The picture's three planes and line sizes are used.
int drawLineInYUV(VideoPicture* picture, uint32_t width, uint32_t height, uint32_t x0, uint32_t y0, uint32_t x1,
                  uint32_t y1, uint32_t colour);
// Writes `value` into width x height 32-bit pixels, rows `width` apart.
int drawLineInRGB(uint32_t* pixels, uint32_t width, uint32_t height, uint32_t x0, uint32_t y0, uint32_t x1,
                  uint32_t y1, uint32_t value);

}  // namespace VEX_Common_Player
