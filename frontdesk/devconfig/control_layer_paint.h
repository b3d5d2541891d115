#pragma once
// One paint of a drawn control: `draw` fills a surface of the control's
// size (cleared to `background`), which is then copied over the window
// inside the part being repainted (`meet`).
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/surface.h>
#include <vexor/win32/windows.h>

template <class Draw>
void PaintControlLayer(vexgfx::DrawContext& dc, const RECT& item, const RECT& meet, vexgfx::Argb background,
                       Draw draw) {
  const int width = item.right - item.left, height = item.bottom - item.top;
  if (width <= 0 || height <= 0) return;
  vexgfx::Surface layer(width, height);
  if (!layer.IsValid()) return;
  layer.Clear(background);
  {
    vexgfx::DrawContext layerDc(layer);
    draw(layerDc);
  }
  dc.Save();
  dc.IntersectClip(vexgfx::Rect{meet.left, meet.top, meet.right, meet.bottom});
  dc.BitBlt(vexgfx::Point{item.left, item.top}, width, height, layer, vexgfx::Point{0, 0});
  dc.Restore();
}
