#pragma once
// The customer-flow counting areas of a camera drawn over its snapshot
// ("KeliuDrawArea" in layouts): one outside-store area (tag 6), one
// entering rectangle (tag 7) and up to five non-detection areas (tags
// 1-5). Points live in a 0-1000 space on both axes, x to the right from
// the left edge and y upward from the bottom edge, so they do not depend
// on the picture's size. The page logic picks the area being drawn; the
// control ends a drawing with the notify "KeliuAreaDraw" (wParam = tag).
#include <apigate/device_setting_records.h>
#include <vexor/directui/container.h>

#include <optional>
#include <string>

#include <vexor/gfx/picture.h>

class CKeliuDrawAreaUI : public DirectUICore::CContainerUI {
 public:
  static constexpr int kOutsideTag = 6;
  static constexpr int kEnteringTag = 7;
  static constexpr int kNondetectAreas = kKeliuRegions;

  LPCWSTR GetClass() const override { return L"KeliuDrawAreaUI"; }
  void* GetInterface(LPCWSTR name) override;
  UINT GetControlFlags() const override;

  void SetSelectedArea(int tag);
  void SetDrawingArea(int tag);
  void ClearArea(int tag);
  bool HasAreaPoints(int tag) const;
  void SetOutsidePoints(const SdkSettingPoint* points, int count);
  void SetInsidePoints(const SdkSettingPoint* points, int count);
  void SetNondetectPoints(int index, const SdkSettingPoint* points, int count);
  void SetEntryOptional(uint8_t optional) { entryOptional_ = optional; }
  void SetImageFile(const std::wstring& path);
  void SetTipText(const std::wstring& text);
  // Validates the areas and copies them into `param`'s area block; an
  // empty text means success, else the text says what is wrong and
  // nothing is copied.
  std::wstring GetAreaParam(SdkDeviceSettingParam* param);

  int selectedArea() const { return selected_; }
  const std::wstring& tipText() const { return tipText_; }
  const std::wstring& imageFile() const { return picturePath_; }
  uint8_t entryOptional() const { return entryOptional_; }
  int drawingArea() const { return drawing_; }
  int PointCount(int tag) const;
  // The point `index` of an area (zero when out of range).
  SdkSettingPoint PointOf(int tag, int index) const;

  // Whether two areas overlap in more than their boundaries: an edge of
  // one crosses an edge of the other, or a part of one lies inside the
  // other. Touching along an edge or at a corner is no overlap.
  static bool AreasIntersect(const SdkSettingPoint* a, int countA, const SdkSettingPoint* b, int countB);

  // Mouse position inside the control to the 0-1000 space and back
  // (painting into a surface of the control's size).
  SdkSettingPoint ToAreaPoint(POINT mouse) const;
  static POINT ToSurfacePoint(SdkSettingPoint point, int width, int height);

  void DoEvent(DirectUICore::TEventUI& event) override;
  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;

 private:
  int32_t* CountSlot(int tag);
  SdkSettingPoint* PointSlots(int tag);
  void StorePoints(int32_t* count, SdkSettingPoint* slots, const SdkSettingPoint* points, int given);
  void PolygonEvent(const DirectUICore::TEventUI& event, SdkSettingPoint at);
  void RectangleEvent(const DirectUICore::TEventUI& event, SdkSettingPoint at);
  void SpanRectangle(SdkSettingPoint corner);
  void EndDrawing();
  void Redraw() { Invalidate(); }

  void PaintPicture(vexgfx::DrawContext& dc);
  void PaintAreas(vexgfx::DrawContext& dc);
  void PaintArea(vexgfx::DrawContext& dc, int tag, bool highlighted, bool beingDrawn);
  void PaintTipText(vexgfx::DrawContext& dc);

  SdkSettingKeliuAreaLayout areas_{};
  std::optional<vexgfx::Picture> picture_;
  bool pictureTried_ = false;
  std::wstring picturePath_;
  int selected_ = 0;
  int drawing_ = 0;
  bool pointPending_ = false;
  uint8_t entryOptional_ = 0;
  std::wstring tipText_;
};
