/*
 * Creates and destroys renderers through a caller's slot, which owns the object. A slot has to be
 * null before creation and is null again after destruction, so the pair can be repeated.
 */
#include <new>

#include "D3DTransRender.h"
#include "DXVARender.h"
#include "GDIRender.h"

namespace VEX_Common_Player {
namespace {

template <typename Render>
bool CreateInto(IVideoRender** slot) {
  // An occupied slot is refused, since overwriting it would leak the renderer it holds.
  if (!slot || *slot) return false;
  *slot = new (std::nothrow) Render;
  return *slot != nullptr;
}

}  // namespace

bool CreateD3DTransRender(IVideoRender** slot) { return CreateInto<CD3DTransRender>(slot); }
bool CreateGDIRender(IVideoRender** slot) { return CreateInto<CGDIRender>(slot); }
bool CreateDXVARender(IVideoRender** slot) { return CreateInto<CDXVARender>(slot); }

bool CreateVideoRenderOfType(uint32_t renderType, IVideoRender** slot) {
  // Any type other than GDI, unknown values included, gets the Direct3D renderer.
  return renderType == kRenderTypeGdi ? CreateGDIRender(slot) : CreateD3DTransRender(slot);
}

void DestroyVideoRender(IVideoRender** slot) {
  if (!slot) return;
  delete *slot;
  *slot = nullptr;
}

}  // namespace VEX_Common_Player
