#pragma once
// Builds a control tree from an XML layout. The layout is a file under the
// resource folder (or absolute), or markup text beginning with '<'. Its
// <Window> element sets the window's size, caption, sizing border, round
// corners, minimum and maximum size, shadow and opacity; <Font> adds to the
// font table (a layout built into a window whose table already gives that
// id, or the default, another font keeps its own: its controls get an id of
// the table's own, so a page does not change the fonts of the window it is
// built into), <Default> gives default attributes to a control class,
// <Include source="x.xml"> builds another layout in place. Every other
// element is a control: the builder callback is asked first (class names
// as written), then the toolkit's own classes (names compared without
// case); unknown classes are skipped with their children.
//
// Parsed layouts are cached for the process (a row layout built many times
// is read once), and a builder keeps its parsed layout so that Create can
// be called again to build another copy.
#include <functional>
#include <memory>

#include "vexor/directui/ui_defs.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace DirectUICore {

class CControlUI;
class CPaintManagerUI;

class DUI_API CDialogBuilder {
 public:
  CDialogBuilder();
  ~CDialogBuilder();
  CDialogBuilder(const CDialogBuilder&) = delete;
  CDialogBuilder& operator=(const CDialogBuilder&) = delete;

  // Reads the layout and builds it; null when the layout cannot be read or
  // holds no control. With a parent container, the built controls are
  // added to it (and the first is returned). Without one, the first control
  // is the root and later top-level elements, in <Window> or <Include>
  // too, are not built.
  CControlUI* Create(const UIString& layout, IDialogBuilderCallback* callback = nullptr,
                     CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
  // Builds another copy of the layout read by the last Create.
  CControlUI* Create(IDialogBuilderCallback* callback = nullptr, CPaintManagerUI* manager = nullptr,
                     CControlUI* parent = nullptr);
  // Why the last Create returned null.
  UIString GetLastError() const { return error_; }

  // Creates a toolkit control by class name ("Button", "VerticalLayout" ...;
  // without case); null for an unknown name.
  static CControlUI* CreateBuiltinControl(const UIString& className);
  // Drops the cached layouts (tests that rewrite a layout file).
  static void ClearCache();
  // Told, on the building thread and with no lock held, why a layout or a
  // layout it includes could not be read (missing, or damaged: the file,
  // what is wrong and where); null for nobody.
  using FailureReporter = std::function<void(const UIString& error)>;
  static void SetFailureReporter(FailureReporter reporter);

 private:
  struct FontScope;
  static void DeclareFont(const pugi::xml_node& node, CPaintManagerUI* manager, FontScope& fonts);
  CControlUI* Build(IDialogBuilderCallback* callback, CPaintManagerUI* manager, CControlUI* parent);
  CControlUI* Parse(const pugi::xml_node& node, CControlUI* parent, IDialogBuilderCallback* callback,
                    CPaintManagerUI* manager, int depth, FontScope& fonts);
  void ApplyWindow(const pugi::xml_node& window, CPaintManagerUI* manager);

  std::shared_ptr<const pugi::xml_document> document_;
  UIString error_;
};

}  // namespace DirectUICore
