#pragma once
// The record of texts the toolkit drew cut off, for tests that walk the
// windows and want every text whole. Off unless VEXOR_TEXT_CUTS=1 is in the
// environment at the first paint, or TextCutLog::Enable is called; when on,
// each window's paint checks every text its controls draw:
// - "ellipsis": the text was shortened with "…" (but not a text shortened
//   in its middle whose control's tooltip shows it whole);
// - "overflow": its ink runs out of the box its control gave it;
// - "clipped": its control lies partly outside what the containers above
//   it leave in sight and the ink falls in the part cut away; a container
//   that scrolls does not cut along the way it scrolls (nor do those above
//   it), but still cuts the other way;
// - "hidden": its control, shown and holding a text, lies wholly outside
//   the container that holds it (one that scrolls excepted), so none of
//   the text is drawn;
// - "overlap": its ink meets the ink of another control's text;
// - "missing-glyph": the face has no glyph for one of its characters, so
//   a box stands in its place.
// An edit box with the focus scrolls its text to the caret: only what it
// shows of it is checked.
// A cut is recorded once per window class, control, text and kind while
// the log stays on (Enable starts a fresh record).
#include <string>
#include <vector>

#include "vexor/directui/ui_defs.h"

namespace vexgfx {
class DrawContext;
struct DrawnText;
}

namespace DirectUICore {

class CControlUI;
class CPaintManagerUI;

struct TextCut {
  std::wstring windowClass;   // the window's class name
  std::wstring layout;        // the layout file the window was built from ("" if none)
  std::wstring control;       // the control's name, else "<class>" with its named ancestors
  std::wstring controlClass;  // "LabelUI" ...
  RECT controlRect{};         // client pixels
  RECT box{};                 // the box the text was laid out in
  RECT ink{};                 // where its ink fell
  std::wstring text;
  std::wstring how;  // "ellipsis", "overflow", "clipped", "hidden", "overlap", "missing-glyph"
  std::wstring with;  // overlap: the other control and its text
};

class DUI_API TextCutLog {
 public:
  static bool Enabled();
  static void Enable(bool on);
  // The cuts recorded since the last Take, oldest first.
  static std::vector<TextCut> Take();
};

namespace detail {

// The control whose painting is under way on this thread (texts drawn
// while it paints are its texts); restores the previous one on exit.
class PaintingControlScope {
 public:
  explicit PaintingControlScope(CControlUI* control);
  ~PaintingControlScope();
  PaintingControlScope(const PaintingControlScope&) = delete;
  PaintingControlScope& operator=(const PaintingControlScope&) = delete;

 private:
  CControlUI* previous_;
};

// Watches one paint of a window when the log is on: observes the context's
// texts while it lives and checks them for overlaps when it ends.
class TextCutWatch {
 public:
  TextCutWatch(CPaintManagerUI& manager, vexgfx::DrawContext& dc);
  ~TextCutWatch();
  // A container's child that its container leaves wholly out of sight
  // during the paint under way on this thread (nothing when no watch).
  static void NoteOutOfSight(const CControlUI& container, CControlUI& child);
  TextCutWatch(const TextCutWatch&) = delete;
  TextCutWatch& operator=(const TextCutWatch&) = delete;

 private:
  struct Drawn {
    CControlUI* control;
    RECT ink;
    std::wstring text;
  };
  void Observe(const vexgfx::DrawnText& drawn);
  void Record(CControlUI* control, const vexgfx::DrawnText& drawn, const wchar_t* how);

  CPaintManagerUI& manager_;
  vexgfx::DrawContext& dc_;
  bool on_;
  TextCutWatch* previous_ = nullptr;
  std::vector<Drawn> drawn_;
};

}  // namespace detail
}  // namespace DirectUICore
