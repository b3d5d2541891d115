#pragma once
// The mark control of the multi heat-map page ("MarkMap" in layouts): over
// a heat camera's screenshot (its background image) the user places the
// picture's centre and three anchor points, each drawn with its floor-plan
// coordinates. Positions are per mille of the control's size; a point
// counts as placed when both are non-zero. A release on a point asks the
// owner for its editor ("ShowMarkOp", wParam 1, lParam the point), any
// other release hides it (wParam 0).
#include <apigate/face_list_api.h>
#include <vexor/directui/container.h>

#include <array>

// One mark: picture position (per mille), floor-plan position, kind.
using MuliHotMarkPoint = SdkHotMarkPoint;

class CMarkMapUI : public DirectUICore::CContainerUI {
 public:
  static constexpr int kPoints = 4;
  enum Mode { kNoPlacing = 0, kPlaceCentre = 1, kPlaceAnchors = 2 };

  LPCWSTR GetClass() const override { return L"MarkMapUI"; }
  void* GetInterface(LPCWSTR name) override;
  void DoEvent(DirectUICore::TEventUI& event) override;
  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;

  // The owner's access to the points and the placing mode.
  std::array<MuliHotMarkPoint, kPoints> points{};
  int mode = kNoPlacing;
  void SetPoints(const std::array<MuliHotMarkPoint, kPoints>& marks);
  void SetRealPosition(int index, int cadX, int cadY);
  void ClearPoint(int index);
  void ClearPoints();
  // The drawn rectangle of a point in window coordinates (empty when not
  // drawn at the last paint).
  RECT HitRect(int index) const { return hits_[static_cast<size_t>(index)]; }

  static bool Placed(const MuliHotMarkPoint& point) { return point.img_x != 0 && point.img_y != 0; }

 private:
  void PaintMarks(vexgfx::DrawContext& dc);
  int PointAt(POINT cursor) const;
  void PlaceAt(POINT cursor);
  void Notify(WPARAM show, LPARAM index);

  std::array<RECT, kPoints> hits_{};
};
