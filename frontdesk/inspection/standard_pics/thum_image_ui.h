#pragma once
// A thumbnail tile of the standard-picture viewer: a downloadable picture
// tile whose missing picture is fetched by the viewer's own loader
// (standard_pic_loader.h) instead of the shared one. A picture that failed
// kMaxAttempts times is asked for no more (the loader refuses it); the
// tile keeps its placeholder. GUI thread only.
#include "ui/pictures/download_pic_ui.h"

namespace inspection {

class StandardPicLoader;

class ThumImageUI : public CDownLoadPicUI {
 public:
  static constexpr int kMaxAttempts = PicLoadQueue::kMaxAttempts;

  explicit ThumImageUI(StandardPicLoader* loader) : loader_(loader) {}

  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;
  // Failed downloads so far (the loader counts them).
  int Failures() const;
  // The viewer closes: the tile asks for nothing more.
  void ForgetLoader() { loader_ = nullptr; }

 private:
  StandardPicLoader* loader_;
};

}  // namespace inspection
