#pragma once
// The picture marking dialog: the user draws ellipses, rectangles, arrows,
// texts, free-hand curves and mosaics over a picture file, undoes and redoes
// them, and saves the marked picture back to the same file.
//
// Use: create it over the owner window, SetPicture(path), centre it and
// show it modally; 1 means the file was rewritten, 2 that it was left as it
// was (cancelled, or the write failed, which also shows a notice). The
// object does not delete itself: the caller destroys it after ShowModal. The marks
// are made in the dialog's coordinates over the picture shown stretched in
// the picture area; saving draws them again, scaled, onto the picture at its
// own size, so the file keeps its size. A new picture replaces the file
// only once it is completely written. GUI thread.
#include <vexor/directui/app_window.h>
#include <vexor/gfx/geometry.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/controls/shapes.h"

namespace DirectUICore {
class CButtonUI;
}
namespace vexgfx {
class Picture;
}
class CInputEdit;

class CPicMarkDlg : public DirectUICore::CAppWindow {
 public:
  enum Tool : int32_t { kNoTool = -1, kEllipse = 0, kRectangle, kArrow, kText, kCurve, kMosaic, kToolCount };

  CPicMarkDlg();
  ~CPicMarkDlg() override;
  // Shows `path` as the picture and sizes the dialog to the work area when
  // it is smaller than the layout.
  void SetPicture(const std::wstring& path);

  int32_t tool() const { return tool_; }
  // Every shape made and not discarded, in drawing order; those after the
  // last visible index are undone and kept for redo.
  const std::vector<std::unique_ptr<CShape>>& shapes() const { return shapes_; }
  int32_t lastVisible() const { return lastVisible_; }
  CInputEdit* textBox() const { return textBox_.get(); }
  // The picture area in the dialog's client coordinates.
  RECT PictureArea();

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CPicMarkDlg"; }
  UINT GetClassStyle() const override { return 0; }
  void Init() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnTool(DirectUICore::TNotifyUI& msg);
  void OnUndo(DirectUICore::TNotifyUI& msg);
  void OnRedo(DirectUICore::TNotifyUI& msg);
  void OnSave(DirectUICore::TNotifyUI& msg);
  void OnCancel(DirectUICore::TNotifyUI& msg);
  LRESULT OnButtonDown(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnButtonUp(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(CPicMarkDlg)

 private:
  void SelectTool(int32_t tool);
  void AddShape(std::unique_ptr<CShape> shape);
  void InvalidatePicture();
  void CommitText();
  void OpenTextBox(POINT at);
  void FinishShape(POINT at);
  void UpdatePendingMosaic(POINT at);
  // The gesture under way, drawn over the shapes while the mouse moves.
  std::unique_ptr<CShape> RubberBand() const;
  void PaintMarks(const RECT& dirty);
  bool WriteMarkedPicture();

  std::wstring path_;
  int32_t tool_ = kNoTool;
  std::vector<std::unique_ptr<CShape>> shapes_;
  int32_t lastVisible_ = -1;
  bool drawing_ = false;
  POINT start_{};
  POINT end_{};
  std::vector<vexgfx::Point> curve_;
  // The mosaic of the gesture under way once it is in the list (it is shown
  // live while the mouse moves).
  CMosaic* pendingMosaic_ = nullptr;
  // The picture as it was read when it was set; the marks go onto it.
  std::unique_ptr<vexgfx::Picture> picture_;
  std::unique_ptr<CInputEdit> textBox_;
  DirectUICore::CControlUI* pic_ = nullptr;
  DirectUICore::CButtonUI* toolButtons_[kToolCount] = {};
};

// Marks `path` in a dialog over `parent`, run modally and destroyed after:
// 1 when the file was rewritten, else 2.
int MarkPictureModal(HWND parent, const std::wstring& path);
