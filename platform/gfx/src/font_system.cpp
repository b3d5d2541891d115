/*
 * Chooses the fonts for text and builds the Pango objects that lay it out. One shared font map,
 * either of the system's fonts or of a single font file, is created on first use and replaced on a
 * switch. Known Chinese face names are redirected to an installed CJK family, looked up once for
 * each map. A mutex guards these globals, and a separate recursive one is offered for text work.
 */
#include "font_system.h"
#include "vexor/base/text.h"
#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>
#include <array>
#include <mutex>

namespace vexgfx {
namespace {

// Not recursive: functions ending in Locked expect it to be held already, and the others take it
// themselves.
std::mutex g_mutex;
PangoFontMap* g_fontMap = nullptr;  // guarded by g_mutex
bool g_onlyFontFile = false;        // guarded by g_mutex
std::string g_cjkFamily;            // guarded by g_mutex; found on first use

// Faces of the original system's Chinese fonts; all of them map to the CJK
// face installed here.
constexpr std::array<std::string_view, 16> kChineseFaces = {
    "微软雅黑", "Microsoft YaHei", "宋体",     "SimSun",  "新宋体",   "NSimSun",
    "黑体",     "SimHei",          "楷体",     "KaiTi",   "仿宋",     "FangSong",
    "微软正黑体", "Microsoft JhengHei", "Microsoft YaHei UI", "等线"};

// Installed CJK faces, in order of preference.
constexpr std::array<const char*, 4> kCjkCandidates = {
    "Noto Sans CJK SC", "WenQuanYi Micro Hei", "Source Han Sans SC", "Droid Sans Fallback"};

// Compares names without regard to ASCII case. Only the array is freed, since the families in it
// belong to the map.
bool FamilyInstalled(PangoFontMap* map, const char* family) {
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_font_map_list_families(map, &families, &count);
  bool found = false;
  for (int i = 0; i < count && !found; ++i) {
    found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), family) == 0;
  }
  g_free(families);
  return found;
}

PangoFontMap* FontMapLocked() {
  if (!g_fontMap) g_fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  return g_fontMap;
}

// Takes over the caller's reference to the map. Contexts made earlier keep the old map alive
// through their own references. The CJK family is forgotten because it was looked up in the old
// map.
void ReplaceFontMapLocked(PangoFontMap* map, bool onlyFile) {
  if (g_fontMap) g_object_unref(g_fontMap);
  g_fontMap = map;
  g_onlyFontFile = onlyFile;
  g_cjkFamily.clear();
}

std::string CjkFamilyLocked() {
  if (g_cjkFamily.empty()) {
    // The generic family stands when no candidate is installed, and being non-empty it also stops
    // the search from being repeated.
    g_cjkFamily = "sans-serif";
    for (const char* candidate : kCjkCandidates) {
      if (FamilyInstalled(FontMapLocked(), candidate)) {
        g_cjkFamily = candidate;
        break;
      }
    }
  }
  return g_cjkFamily;
}

bool IsChineseFace(std::string_view face) {
  for (std::string_view known : kChineseFaces) {
    if (face == known || vexbase::EqualsIgnoreAsciiCase(face, known)) return true;
  }
  return false;
}

}  // namespace

// Other names pass through unchanged, even when not installed, and leave the choice of a
// substitute to Pango. The caller must not hold g_mutex.
std::string ResolveFamily(std::string_view face) {
  if (face.empty()) return "sans-serif";
  if (!IsChineseFace(face)) return std::string(face);
  std::lock_guard lock(g_mutex);
  return CjkFamilyLocked();
}

bool UseOnlyFontFile(const std::string& path) {
  // A newly created configuration contains no fonts, so the added file is the only one the map can
  // find.
  FcConfig* config = FcConfigCreate();
  if (!config) return false;
  if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
    FcConfigDestroy(config);
    return false;
  }
  PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
  FcConfigDestroy(config);  // the font map holds its own reference
  // The lock is taken only for the swap, so a file that fails to load leaves the current fonts in
  // place.
  std::lock_guard lock(g_mutex);
  ReplaceFontMapLocked(map, true);
  return true;
}

bool UseLayoutFont() { return UseOnlyFontFile(VEXGFX_LAYOUT_FONT); }

void UseSystemFonts() {
  std::lock_guard lock(g_mutex);
  // Keeps an existing system map and its caches. Otherwise a null map is stored, and the next use
  // creates the system one.
  if (g_fontMap && !g_onlyFontFile) return;
  ReplaceFontMapLocked(nullptr, false);
}

// Recursive so that a thread already holding it can call HasGlyphsFor, which locks it again.
std::recursive_mutex& TextMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// Returns a reference of its own, so the map stays valid if another thread switches fonts; the
// caller must unref it.
PangoFontMap* AcquireFontMap() {
  std::lock_guard lock(g_mutex);
  return PANGO_FONT_MAP(g_object_ref(FontMapLocked()));
}

// The caller frees the description with pango_font_description_free.
PangoFontDescription* DescribeFont(const Font& font) {
  PangoFontDescription* desc = pango_font_description_new();
  std::string family = ResolveFamily(font.face);
  pango_font_description_set_family(desc, family.c_str());
  double size = font.sizePixels > 0 ? font.sizePixels : 12;
  // Absolute size is in device units times PANGO_SCALE, which is 1024, so 16 pixels become 16384
  // and the screen's DPI has no effect.
  pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
  pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return desc;
}

PangoContext* CreateTextContext(bool antialias) {
  PangoFontMap* map = AcquireFontMap();
  PangoContext* context = pango_font_map_create_context(map);
  g_object_unref(map);
  cairo_font_options_t* options = cairo_font_options_create();
  // With hinting off, glyph shapes and advances are not fitted to the pixel grid, so text widths
  // scale evenly with the font size.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  return context;
}

// Lays the text out and counts characters without a glyph. Fonts that Pango falls back to count as
// well, so true does not mean that the named face itself covers the text.
bool HasGlyphsFor(const Font& font, std::string_view text) {
  // The text lock is taken before g_mutex, which the calls below take briefly; code using both
  // must keep this order to avoid a deadlock.
  std::lock_guard textLock(TextMutex());
  PangoContext* context = CreateTextContext(true);
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* desc = DescribeFont(font);
  pango_layout_set_font_description(layout, desc);
  // The length is passed explicitly because a string_view need not end in a zero byte.
  pango_layout_set_text(layout, text.data(), int(text.size()));
  bool complete = pango_layout_get_unknown_glyphs_count(layout) == 0;
  pango_font_description_free(desc);
  g_object_unref(layout);
  g_object_unref(context);
  return complete;
}

}  // namespace vexgfx
