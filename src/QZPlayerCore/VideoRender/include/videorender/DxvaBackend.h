#pragma once
// Where the hardware-decoding renderer decodes. The default is the
// machine's VAAPI accelerator through FFmpeg; without one the renderer's
// set-up fails and the player falls back to software decoding. The software
// stand-in decodes on the processor into the same small pool of surfaces,
// so the renderer can be exercised where no accelerator is (tests).
namespace VEX_Common_Player {

enum class DxvaBackendKind { Vaapi, SoftwareSurfaces };

// For renderers set up from now on (process-wide).
void UseDxvaBackend(DxvaBackendKind kind);

}  // namespace VEX_Common_Player
