#pragma once
// The picture tiles built on CDownLoadPicUI: a blacklist arrival's picture
// named by its id, a human alarm's picture with the detection frames drawn
// over it, and the plain picture control of the inspection workspace.
// GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/pictures/download_pic_ui.h"

// A blacklist arrival's picture: "black_<id>.jpg" in the blacklist picture
// folder. Class name "BlackPicUI"; interfaces "HumanPic", "DownLoadPic";
// layout element `BlackPic`.
class CBlackPicUI : public CDownLoadPicUI {
 public:
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  // The id comes from the service: it names the file only as one safe
  // path component.
  void SetPictureId(const std::string& id);
};

// One detection frame, in picture pixels.
struct HumanPicFrame {
  int32_t x, y, width, height;
};

// A human alarm's picture, "<number>.jpg" in the human-alarm picture
// folder, with up to ten red frames drawn over it. Class name
// "HumanPicUI"; interfaces "HumanPic", "DownLoadPic"; layout element
// `HumanPic`.
class CHumanPicUI : public CDownLoadPicUI {
 public:
  static constexpr int kMaxFrames = 10;
  static constexpr uint32_t kFrameColour = 0xFFFF0000;

  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  void SetPictureId(int number);
  // Keeps at most kMaxFrames of `count` and appends them.
  void SetFrames(const HumanPicFrame* frames, int count);
  int FrameCount() const { return frameCount_; }
  const std::vector<HumanPicFrame>& Frames() const { return frames_; }

  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;
  // A picture not yet loaded (or given up) takes no click of its own, but
  // the controls laid over it (a row's play mark) stay enabled and still
  // take theirs.
  void SetEnabled(bool enabled) override;

 private:
  void PaintFrames(vexgfx::DrawContext& dc);

  std::vector<HumanPicFrame> frames_;
  int frameCount_ = 0;
};

// The inspection workspace's picture record as far as the control reads
// it: the local file.
struct InspectionPicture {
  std::wstring path;
};

// A picture with its record; a double click reveals the file. Class name
// "PictureUI", interface "Picture", layout element `Picture`.
class CPictureUI : public DirectUICore::CVerticalLayoutUI {
 public:
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  UINT GetControlFlags() const override;
  void SetPicture(const InspectionPicture& picture);
  const InspectionPicture& Picture() const { return picture_; }
  void DoEvent(DirectUICore::TEventUI& event) override;

 private:
  InspectionPicture picture_;
};

// The tiles of this file, CDownLoadPicUI, CShowPicUI (`ShowPic`) and CKeepPicUI (`KeepPic`) for a dialog's builder callback
// (layout element names, compared case-insensitively); null for others.
DirectUICore::CControlUI* CreatePictureTile(LPCWSTR className);
