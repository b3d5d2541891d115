#pragma once
// Drawing the picture an image descriptor names into a control's rectangle.
#include "vexor/gfx/draw_context.h"
#include "vexor/gfx/export.h"
#include "vexor/gfx/image_cache.h"
#include "vexor/gfx/image_descriptor.h"
#include <string_view>

namespace vexgfx {

// The descriptor's source part (the whole picture when unset) goes into its
// dest (relative to the control's top-left; the whole control when unset),
// clipped to the control. With corners, the corner pieces keep their size,
// the edges stretch along their side and the centre both ways (left out with
// hole; repeated instead of stretched when xtiled/ytiled). Fade is the
// opacity. False when the picture cannot be loaded or nothing is drawn.
VEXGFX_API bool DrawImage(DrawContext& dc, ImageCache& cache, const Rect& control,
                          const ImageDescriptor& descriptor);
VEXGFX_API bool DrawImage(DrawContext& dc, ImageCache& cache, const Rect& control,
                          std::string_view descriptorText);

}  // namespace vexgfx
