#pragma once
// Failure injection for the Direct3D renderer's software device, so tests
// can walk its device-check state machine: failed device creations, failed
// drawing steps, and device loss followed by the moment the device may be
// created again. Process-wide; Clear restores a healthy device.
namespace VEX_Common_Player::d3dfaults {

// The next `count` device creations fail.
void FailDeviceCreations(int count);
// The next `count` pictures fail while their textures are locked.
void FailDraws(int count);
// Every device that exists now is lost: presenting fails and the device
// check reports the loss until AllowDeviceReset.
void LoseDevices();
// Lost devices now report that they can be created again.
void AllowDeviceReset();
void Clear();

}  // namespace VEX_Common_Player::d3dfaults
