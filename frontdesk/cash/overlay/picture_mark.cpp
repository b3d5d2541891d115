/*
 * Draws a text over and over at a slant and saves it as a PNG, returning 0, or -1 if the picture
 * cannot be made or written.
 */
#include "cash/overlay/picture_mark.h"

#include <vexor/base/debug_output.h>
#include <vexor/base/text.h>
#include <vexor/gfx/picture.h>

int CPictureMark::DrawTradeInfo(uint32_t colour, const std::wstring& path, const std::wstring& text, int size) {
  vexgfx::Picture picture(kWatermarkWidth, kWatermarkHeight);
  if (!picture.IsValid()) return -1;
  // Moves the alpha from the lowest byte to the highest: 0xFF860080 becomes 0x80FF8600.
  const vexgfx::Argb brush = ((colour & 0xFFu) << 24) | (colour >> 8);
  const vexgfx::Font font{"微软雅黑", static_cast<double>(size), true};
  const vexgfx::StringFormat centred{vexgfx::TextAlign::Center, vexgfx::TextAlign::Center, true, true};
  const std::string line = vexbase::WideToUtf8(text);
  {
    // The inner block ends the graphics object before the picture is saved.
    vexgfx::PictureGraphics graphics(picture);
    // Shifting first makes the left edge's middle the point the grid turns around.
    graphics.Translate(0, kWatermarkHeight / 2.0);
    graphics.Rotate(kWatermarkAngle);
    for (int top = 0; top < kWatermarkHeight; top += kWatermarkCellHeight) {
      for (int left = 0; left < kWatermarkWidth; left += kWatermarkCellWidth) {
        graphics.DrawString(line, font, vexgfx::RectF{double(left), double(top), kWatermarkCellWidth, kWatermarkCellHeight},
                            centred, brush);
      }
    }
  }
  const std::string target = vexbase::WideToUtf8(path);
  if (picture.SavePng(target)) return 0;
  vexbase::OutputDebugText("the watermark picture could not be written: " + target + "\n");
  return -1;
}
