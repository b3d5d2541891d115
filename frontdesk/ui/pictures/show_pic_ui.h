#pragma once
// A picture tile for large pictures: a file of more than kSmallPictureBytes
// is decoded and scaled to the tile's size once, on a loader thread of its
// own, and then copied from a cached surface at every paint; a smaller one
// is painted by the toolkit. The loader, like the picture loader, knows the
// tile only by its ticket and hands the scaled picture back on the GUI
// thread, so a tile that went meanwhile is never reached. A picture that
// cannot be decoded is tried kMaxAttempts times; the tile then falls back
// to the toolkit's painting for good (until ResetPaint or another
// background).
//
// Class name "KeepPicUI"; interfaces "KeepPic", "DownLoadPic"; layout
// element `ShowPic`. GUI thread only, apart from the loader.
#include <vexor/gfx/picture.h>

#include <memory>
#include <optional>

#include "ui/pictures/keep_pic_ui.h"

class CShowPicUI : public CKeepPicUI {
 public:
  static constexpr uintmax_t kSmallPictureBytes = 30720;
  static constexpr int kMaxAttempts = 3;
  enum class PaintState { kUnprobed = 0, kSmall = 1, kLoading = 2, kReady = 3 };

  ~CShowPicUI() override;
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;

  // Probes the picture again at the next paint.
  void ResetPaint();
  PaintState State() const { return state_; }

  void PaintBkImage(vexgfx::DrawContext& dc) override;
  void OnPictureOutcome(PicLoadOutcome outcome) override;

 private:
  void Probe(vexgfx::DrawContext& dc, const std::wstring& name);
  void PaintReady(vexgfx::DrawContext& dc, const std::wstring& name);

  PaintState state_ = PaintState::kUnprobed;
  std::wstring lastName_;
  std::unique_ptr<vexgfx::Surface> cached_;
  std::optional<vexgfx::Picture> loaded_;
};

// Ends the large-picture loader and waits for it (exit, tests).
void StopShowPicLoader();
// Large pictures waiting to be decoded (tests).
size_t ShowPicTasks();
