#pragma once
// The heat areas of a camera over its heat picture ("HotArea" in layouts):
// the background image is the picture; each area the business layer keeps
// for the device (more than two points and a name) is filled grey and ORed
// onto it, with its name centred in its bounding box; the selected one is
// outlined and named in green.
#include <vexor/directui/container.h>

class CHotAreaUI : public DirectUICore::CContainerUI {
 public:
  LPCWSTR GetClass() const override { return L"HotAreaUI"; }
  void* GetInterface(LPCWSTR name) override;
  // The device's serial; the caller keeps the text alive.
  void SetDeviceKey(const char* key);
  // -1: none.
  void SetSelectedArea(int index);
  int selectedArea() const { return selected_; }
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;

 private:
  void PaintAreas(vexgfx::DrawContext& dc);

  int selected_ = -1;
  const char* deviceKey_ = nullptr;
};
