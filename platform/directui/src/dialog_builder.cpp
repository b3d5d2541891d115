/*
 * Builds a tree of controls from XML, given as a file or as markup. LoadLayout parses the text or
 * takes the document from a cache shared by the process, and Parse walks it, creating controls,
 * setting attributes and following includes. Window attributes, fonts and default attribute lists
 * go to the paint manager on the way. The builder keeps its last document, so the Create overload
 * without a layout can build it again. Load failures go to the debug output and to an optional
 * reporter.
 */
#include "vexor/directui/dialog_builder.h"

#include <sys/stat.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <pugixml.hpp>

#include "attributes.h"
#include "control_factory.h"
#include "vexor/base/debug_output.h"
#include "vexor/directui/container.h"
#include "vexor/directui/dpi_manager.h"
#include "vexor/directui/paint_manager.h"
#include "vexor/directui/skin_shadow.h"

namespace DirectUICore {

using namespace detail;

namespace {

// Includes nest at most this deep, so a layout that includes itself ends.
constexpr int kMaxIncludeDepth = 16;

// The document is const and shared, so a builder can go on using it after the cache has dropped or
// replaced the entry.
struct CachedLayout {
  int64_t modified = 0;
  int64_t size = 0;
  std::shared_ptr<const pugi::xml_document> document;
};

std::mutex& CacheMutex() {
  static std::mutex m;
  return m;
}

std::map<std::string, CachedLayout>& Cache() {
  static std::map<std::string, CachedLayout> cache;
  return cache;
}

std::string LayoutPath(const UIString& layout) {
  UIString path = layout;
  for (auto& c : path) {
    if (c == L'\\') c = L'/';
  }
  // The resource path is put in front as it is, so it has to end with its own separator.
  if (!path.empty() && path[0] != L'/') path = CPaintManagerUI::GetResourcePath() + path;
  return ToUtf8(path);
}

// The parsed layout, from the cache while the file is unchanged.
std::shared_ptr<const pugi::xml_document> LoadLayout(const UIString& layout, UIString& error) {
  // The first character decides: a leading < means the string is the layout itself, and anything
  // else is taken as a path.
  const bool markup = !layout.empty() && layout[0] == L'<';
  const std::string key = markup ? ToUtf8(layout) : LayoutPath(layout);
  // Markup keeps the stamp 0 and 0. Its cache key is the full text, so changed markup is a
  // different entry and needs no other test.
  CachedLayout stamp;
  if (!markup) {
    struct stat st {};
    if (stat(key.c_str(), &st) != 0) {
      error = L"layout not found: " + FromUtf8(key);
      return nullptr;
    }
    // Time in nanoseconds: 2 seconds and 5 nanoseconds give 2000000005. The stamp is taken before
    // the file is read, so a change in between leaves an old stamp in the cache and the next call
    // reads the file again.
    stamp.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.size = st.st_size;
  }
  {
    // The lock is released before parsing, so a slow file does not hold up other threads. Two
    // threads may then parse the same layout; each gets a valid document and the later one stays
    // in the cache.
    std::lock_guard lock(CacheMutex());
    auto it = Cache().find(key);
    if (it != Cache().end() && it->second.modified == stamp.modified && it->second.size == stamp.size) {
      return it->second.document;
    }
  }
  auto document = std::make_shared<pugi::xml_document>();
  const pugi::xml_parse_result result =
      markup ? document->load_string(key.c_str()) : document->load_file(key.c_str());
  if (!result) {
    error = L"layout " + FromUtf8(markup ? std::string("text") : key) + L" is damaged: " +
            FromUtf8(result.description()) + L" at byte " + std::to_wstring(result.offset);
    return nullptr;
  }
  stamp.document = document;
  std::lock_guard lock(CacheMutex());
  Cache()[key] = stamp;
  return document;
}

// A missing attribute gives an empty string.
UIString Attr(const pugi::xml_node& node, const char* name) { return FromUtf8(node.attribute(name).value()); }

std::mutex& ReporterMutex() {
  static std::mutex mutex;
  return mutex;
}

CDialogBuilder::FailureReporter& Reporter() {
  static CDialogBuilder::FailureReporter reporter;
  return reporter;
}

// Tells the debug output and the process's reporter why a layout could not
// be read.
void ReportLayoutFailure(const UIString& error) {
  vexbase::OutputDebugText("directui: " + ToUtf8(error) + "\n");
  // The reporter is copied under the lock and called outside it, so it may itself call
  // SetFailureReporter without a deadlock.
  CDialogBuilder::FailureReporter reporter;
  {
    std::lock_guard lock(ReporterMutex());
    reporter = Reporter();
  }
  if (reporter) reporter(error);
}

}  // namespace

CDialogBuilder::CDialogBuilder() = default;
CDialogBuilder::~CDialogBuilder() = default;

void CDialogBuilder::SetFailureReporter(FailureReporter reporter) {
  std::lock_guard lock(ReporterMutex());
  Reporter() = std::move(reporter);
}

void CDialogBuilder::ClearCache() {
  std::lock_guard lock(CacheMutex());
  Cache().clear();
}

CControlUI* CDialogBuilder::CreateBuiltinControl(const UIString& className) { return CreateToolkitControl(className); }

CControlUI* CDialogBuilder::Create(const UIString& layout, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
  error_.clear();
  // A failed load also replaces the earlier document with null, so a later Create without a layout
  // fails too.
  document_ = LoadLayout(layout, error_);
  if (!document_) {
    ReportLayoutFailure(error_);
    return nullptr;
  }
  return Build(callback, manager, parent);
}

CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* callback, CPaintManagerUI* manager, CControlUI* parent) {
  if (!document_) {
    error_ = L"no layout read";
    return nullptr;
  }
  return Build(callback, manager, parent);
}

// The fonts one build declared under ids the window already gives other
// fonts: the ids its controls name, and its default, mapped to ids of the
// table's own.
struct CDialogBuilder::FontScope {
  std::map<int, int> ids;
  int defaultId = -1;

  UIString Mapped(const UIString& id) const {
    // If ids maps 3 to 40, the attribute value 3 becomes 40; an id that was not remapped passes
    // through as written.
    auto it = ids.find(ParseInt(id.c_str()));
    return it == ids.end() ? id : std::to_wstring(it->second);
  }
};

// Registers a font for this build without disturbing fonts the window already has. Suppose the
// window holds id 1 at size 12 and this layout declares id 1 at size 16: the new font gets an id
// from OwnFontId, and this build's controls that name 1 are pointed there. Declaring the same font
// again is no conflict.
void CDialogBuilder::DeclareFont(const pugi::xml_node& node, CPaintManagerUI* manager, FontScope& fonts) {
  if (!manager) return;
  const int id = node.attribute("id").as_int(-1);
  const bool makeDefault = node.attribute("default").as_bool();
  const vexgfx::Font font = CPaintManagerUI::MakeFont(
      Attr(node, "name"), DpiManager::GetInstance()->ScaleInt(node.attribute("size").as_int(12)),
      node.attribute("bold").as_bool(), node.attribute("underline").as_bool(), node.attribute("italic").as_bool());
  const std::optional<vexgfx::Font> held = manager->FindFont(id);
  const bool idTaken = held && !vexgfx::SameFont(*held, font);
  // A default clashes if a layout has already set a different one. The new default then applies to
  // this build through defaultId instead of replacing the window's.
  const bool defaultTaken =
      makeDefault && manager->HasLayoutDefaultFont() && !vexgfx::SameFont(manager->GetDefaultFont(), font);
  if (!idTaken && !defaultTaken) {
    manager->AddFont(id, font, makeDefault);
    return;
  }
  const int own = manager->OwnFontId(font);
  fonts.ids[id] = own;
  if (makeDefault) fonts.defaultId = own;
}

CControlUI* CDialogBuilder::Build(IDialogBuilderCallback* callback, CPaintManagerUI* manager, CControlUI* parent) {
  // One scope serves the whole build, includes among them, so a font declared in an included file
  // also counts for controls that come after it.
  FontScope fonts;
  CControlUI* built = Parse(*document_, parent, callback, manager, 0, fonts);
  if (!built && error_.empty()) error_ = L"layout holds no control";
  return built;
}

void CDialogBuilder::ApplyWindow(const pugi::xml_node& window, CPaintManagerUI* manager) {
  if (!manager) return;
  const DpiManager& dpi = *DpiManager::GetInstance();
  for (const pugi::xml_attribute& a : window.attributes()) {
    const std::wstring name = ToLower(FromUtf8(a.name()));
    const UIString value = FromUtf8(a.value());
    if (name == L"size") {
      const SIZE s = dpi.ScaleSize(ParseSize(value.c_str()));
      manager->SetInitSize(s.cx, s.cy);
    } else if (name == L"caption") {
      manager->SetCaptionRect(dpi.ScaleRect(ParseRect(value.c_str())));
    } else if (name == L"sizebox") {
      manager->SetSizeBox(dpi.ScaleRect(ParseRect(value.c_str())));
    } else if (name == L"roundcorner") {
      const SIZE s = dpi.ScaleSize(ParseSize(value.c_str()));
      manager->SetRoundCorner(s.cx, s.cy);
    } else if (name == L"mininfo") {
      const SIZE s = dpi.ScaleSize(ParseSize(value.c_str()));
      manager->SetMinInfo(s.cx, s.cy);
    } else if (name == L"maxinfo") {
      const SIZE s = dpi.ScaleSize(ParseSize(value.c_str()));
      manager->SetMaxInfo(s.cx, s.cy);
    } else if (name == L"showshadow") {
      manager->GetShadow().ShowShadow(ParseBool(value.c_str()));
    } else if (name == L"opacity" || name == L"alpha") {
      const int opacity = ParseInt(value.c_str());
      // Clamped before the cast, because a BYTE would wrap: 300 would become 44 instead of 255.
      manager->SetOpacity(static_cast<BYTE>(opacity < 0 ? 0 : opacity > 255 ? 255 : opacity));
    }
  }
}

// Without a parent container a layout builds one tree: the first control
// met, directly, inside <Window> or through <Include>, is its root, and the
// walk ends there. Building on would make controls that nobody owns.
CControlUI* CDialogBuilder::Parse(const pugi::xml_node& node, CControlUI* parent, IDialogBuilderCallback* callback,
                                  CPaintManagerUI* manager, int depth, FontScope& fonts) {
  CControlUI* first = nullptr;
  // The pointer comes back as void*, so GetInterface must return exactly a CContainerUI pointer
  // for this name. A parent that is no container leaves this null, and the walk then stops at the
  // first control.
  auto* container = parent ? static_cast<CContainerUI*>(parent->GetInterface(L"Container")) : nullptr;
  const auto rootFound = [&] { return !container && first; };
  for (const pugi::xml_node& child : node.children()) {
    if (rootFound()) break;
    if (child.type() != pugi::node_element) continue;
    const UIString className = FromUtf8(child.name());
    if (EqualsNoCase(className, L"Window")) {
      ApplyWindow(child, manager);
      // Window is a wrapper and makes no control, so its children get the same parent and depth.
      if (CControlUI* c = Parse(child, parent, callback, manager, depth, fonts)) first = first ? first : c;
      continue;
    }
    if (EqualsNoCase(className, L"Font")) {
      // Fonts and defaults take effect in document order, so they must stand before the controls
      // that rely on them.
      DeclareFont(child, manager, fonts);
      continue;
    }
    if (EqualsNoCase(className, L"Default")) {
      if (manager) manager->AddDefaultAttributeList(Attr(child, "name"), Attr(child, "value"));
      continue;
    }
    if (EqualsNoCase(className, L"Include")) {
      if (depth >= kMaxIncludeDepth) {
        vexbase::OutputDebugText("directui: layouts include each other too deeply\n");
        continue;
      }
      // The count is at least 1, so count="0" still includes the layout once.
      const int count = std::max(1, child.attribute("count").as_int(1));
      for (int i = 0; i < count && !rootFound(); ++i) {
        UIString error;
        auto included = LoadLayout(Attr(child, "source"), error);
        if (!included) {
          ReportLayoutFailure(error);
          // Further repeats would fail the same way and report again; the walk goes on with the
          // next element.
          break;
        }
        if (CControlUI* c = Parse(*included, parent, callback, manager, depth + 1, fonts)) first = first ? first : c;
      }
      continue;
    }
    // The callback is asked first, so it can supply its own classes or replace a toolkit class of
    // the same name.
    CControlUI* control = callback ? callback->CreateControl(className.c_str()) : nullptr;
    if (!control) control = CreateToolkitControl(className);
    if (!control) {
      vexbase::OutputDebugText("directui: unknown control class " + ToUtf8(className) + "\n");
      continue;
    }
    // Children are created and added before this control's own attributes are set, so the
    // attributes meet a filled container. Child elements of a control that is no container are
    // skipped.
    if (control->GetInterface(L"Container")) Parse(child, control, callback, manager, depth, fonts);
    // Later settings win: first the build's default font, then the manager's default list for the
    // class, then the element's own attributes.
    if (fonts.defaultId >= 0) control->SetFont(fonts.defaultId);
    if (manager) {
      const UIString defaults = manager->GetDefaultAttributeList(className);
      if (!defaults.empty()) control->ApplyAttributeList(defaults.c_str());
    }
    for (const pugi::xml_attribute& a : child.attributes()) {
      const UIString name = FromUtf8(a.name());
      const UIString value = FromUtf8(a.value());
      control->SetAttribute(name.c_str(), EqualsNoCase(name, L"font") ? fonts.Mapped(value).c_str() : value.c_str());
    }
    if (container) {
      if (!container->Add(control)) {
        // A refused control has no owner, so it is deleted here, along with whatever its
        // destructor releases.
        delete control;
        continue;
      }
    }
    // Returns the first control as the result. Without a container it is not attached to anything,
    // and the caller takes it over.
    if (!first) first = control;
  }
  return first;
}

}  // namespace DirectUICore
