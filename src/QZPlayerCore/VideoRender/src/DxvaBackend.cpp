/*
 * Chooses the decoding backend from one process-wide atomic setting, VAAPI until changed; a change
 * affects only backends made afterwards.
 */
#include <atomic>

#include "DxvaBackendImpl.h"

namespace VEX_Common_Player {
namespace {

std::atomic<DxvaBackendKind> gBackendKind{DxvaBackendKind::Vaapi};

}  // namespace

void UseDxvaBackend(DxvaBackendKind kind) { gBackendKind = kind; }

std::unique_ptr<IDxvaBackend> MakeDxvaBackend() {
  return gBackendKind == DxvaBackendKind::SoftwareSurfaces ? MakeSoftwareSurfaceBackend() : MakeVaapiBackend();
}

}  // namespace VEX_Common_Player
