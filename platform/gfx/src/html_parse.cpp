/*
 * Turns text with inline tags in angle or curly brackets into plain text, a pango attribute list,
 * pictures and link ranges. Parse walks the input once: a tag that ApplyTag accepts changes the
 * current style or adds an item, and other bytes go through AppendChar to Append, which records
 * runs of equal style by byte offset. BuildAttributes must come last, because it turns those runs
 * into attributes and ends a link that is still open. Spaces and pictures are placeholder
 * characters whose size comes from a shape attribute. The caller owns the attribute list in the
 * result.
 */
#include "html_parse.h"
#include "font_system.h"
#include "vexor/gfx/text_format.h"
#include <charconv>
#include <optional>
#include <sstream>

namespace vexgfx {
namespace {

constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC";  // U+FFFC

// The style at one point of the text, where -1 means no font index or no link. The four counters
// hold the number of open tags, so nested tags need as many closers. Comparison covers each field,
// so entering another link starts a new run even when the look is the same.
struct Style {
  int fontIndex = -1;
  int bold = 0, italic = 0, underline = 0, strike = 0;
  std::optional<Argb> color;  // explicit <c>
  int link = -1;
  bool colorInsideLink = false;
  friend bool operator==(const Style&, const Style&) = default;
};

// A byte range of the prepared text, end excluded. Append is the one place that adds text, so the
// runs follow each other without gaps.
struct Run {
  size_t start, end;
  Style style;
};

// The number must fill the whole string: "12" gives 12, while "12px", an empty string and a value
// too large for int give nothing.
std::optional<int> ParseNumber(std::string_view s) {
  int value = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return value;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

class HtmlParser {
 public:
  HtmlParser(uint32_t flags, const HtmlTextStyle& style)
      : singleLine_((flags & DT_SINGLELINE) != 0), style_(style) {}

  ParsedHtml Parse(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
      char c = text[i];
      if (c == '<' || c == '{') {
        char close = c == '<' ? '>' : '}';
        size_t end = text.find(close, i + 1);
        // When the tag is refused, just the bracket is added as text and the scan goes on behind
        // it. In "a < b" followed by a real tag, the first bracket pairs with the real tag's
        // closer and is refused, yet the real tag is still found later.
        if (end != std::string_view::npos && ApplyTag(text.substr(i + 1, end - i - 1))) {
          i = end + 1;
          continue;
        }
      }
      AppendChar(text, i);
    }
    BuildAttributes();
    return std::move(out_);
  }

 private:
  void AppendChar(std::string_view text, size_t& i) {
    char c = text[i++];
    // Drops the CR of a CR LF pair; the LF is handled by the next call, so the pair makes one
    // break.
    if (c == '\r' && i < text.size() && text[i] == '\n') return;
    if (c == '\r' || c == '\n') {
      Append(singleLine_ ? " " : "\n");
      return;
    }
    // Feeding single bytes keeps UTF-8 characters whole, since neither opening bracket occurs
    // inside a multi-byte sequence and Append joins the bytes into one run.
    Append(std::string_view(&text[i - 1], 1));
  }

  void Append(std::string_view piece) {
    // Taken before the text grows, as it is both the start of the new piece and the test for
    // joining the last run.
    size_t start = out_.prepared.text.size();
    out_.prepared.text.append(piece);
    // One run per stretch of equal style, so that shaping sees whole words.
    if (!runs_.empty() && runs_.back().end == start && runs_.back().style == current_) {
      runs_.back().end = out_.prepared.text.size();
    } else {
      runs_.push_back(Run{start, out_.prepared.text.size(), current_});
    }
  }

  // Applies a tag; false when it is not one (then it is shown as text).
  bool ApplyTag(std::string_view tag) {
    tag = Trim(tag);
    size_t space = tag.find(' ');
    std::string_view name = tag.substr(0, space);
    std::string_view args = space == std::string_view::npos ? std::string_view() : Trim(tag.substr(space));
    // In raw mode the closing tag alone is recognised; refusing the rest makes Parse show them as
    // typed. This check has to stay ahead of the other names.
    if (raw_) {
      if (name != "/r") return false;
      raw_ = false;
      return true;
    }
    if (name == "r") {
      raw_ = true;
      return true;
    }
    if (name == "b") return Increment(current_.bold);
    if (name == "/b") return Decrement(current_.bold);
    // The same name serves two purposes: without arguments it is italic, with arguments it places
    // a picture. The order of these two lines decides which.
    if (name == "i" && args.empty()) return Increment(current_.italic);
    if (name == "i") return InlinePicture(args);
    if (name == "/i") return Decrement(current_.italic);
    if (name == "u") return Increment(current_.underline);
    if (name == "/u") return Decrement(current_.underline);
    if (name == "s") return Increment(current_.strike);
    if (name == "/s") return Decrement(current_.strike);
    if (name == "c") return PushColor(args);
    if (name == "/c") return PopColor();
    if (name == "f") return PushFont(args);
    if (name == "/f") return PopFont();
    if (name == "a") return OpenLink(args);
    if (name == "/a") return CloseLink();
    if (name == "n" || name == "p") {
      Append(singleLine_ ? " " : "\n");
      return true;
    }
    if (name == "x") return Space(args);
    return false;
  }

  static bool Increment(int& counter) {
    ++counter;
    return true;
  }

  static bool Decrement(int& counter) {
    // A closer without an opener is swallowed, not shown, and the counter stays at zero.
    if (counter > 0) --counter;
    return true;
  }

  bool PushColor(std::string_view args) {
    auto color = ParseColor(args);
    if (!color) return false;
    // Saves the colour before this tag, which may be "none", so that the matching closer can
    // return to the link or default colour.
    colors_.push_back(current_.color);
    current_.color = color;
    if (current_.link >= 0) current_.colorInsideLink = true;
    return true;
  }

  bool PopColor() {
    if (!colors_.empty()) {
      current_.color = colors_.back();
      colors_.pop_back();
    }
    return true;
  }

  bool PushFont(std::string_view args) {
    auto index = ParseNumber(args);
    if (!index) return false;
    // A refused number returns before this push, so fonts_ holds one entry for each accepted tag
    // that is still open. A negative index is accepted and means the base font, as BuildAttributes
    // skips it.
    fonts_.push_back(current_.fontIndex);
    current_.fontIndex = *index;
    return true;
  }

  bool PopFont() {
    if (!fonts_.empty()) {
      current_.fontIndex = fonts_.back();
      fonts_.pop_back();
    }
    return true;
  }

  bool OpenLink(std::string_view args) {
    // Links do not nest: opening one ends the one before it at the current text position. The end
    // is stored as 0 here and filled in by CloseLink or BuildAttributes.
    if (current_.link >= 0) CloseLink();
    out_.links.push_back(HtmlLinkRange{std::string(args), out_.prepared.text.size(), 0});
    current_.link = int(out_.links.size() - 1);
    current_.colorInsideLink = false;
    return true;
  }

  bool CloseLink() {
    if (current_.link >= 0) out_.links[size_t(current_.link)].end = out_.prepared.text.size();
    current_.link = -1;
    current_.colorInsideLink = false;
    return true;
  }

  bool Space(std::string_view args) {
    auto width = ParseNumber(args);
    if (!width || *width < 0) return false;
    // Pango measures in units of 1/PANGO_SCALE, so the pixel width is multiplied. The height is
    // zero, so the space does not raise its line.
    PangoRectangle ink{0, 0, 0, 0}, logical{0, 0, *width * PANGO_SCALE, 0};
    AddShape(ink, logical);
    return true;
  }

  bool InlinePicture(std::string_view args) {
    std::istringstream words{std::string(args)};
    std::string name;
    int frames = 1, index = 0;
    words >> name;
    if (!(words >> frames)) frames = 1;
    if (!(words >> index)) index = 0;
    // A strip counts frames from 0. With 4 frames, index 3 is the last one, and index 4 falls back
    // to showing the whole picture as a single frame.
    if (frames < 1 || index < 0 || index >= frames) frames = 1, index = 0;
    if (!style_.images) return true;
    auto image = style_.images->Find(name);
    // An unknown picture still counts as a tag, so its markup disappears from the text and nothing
    // takes its place.
    if (!image) return true;
    int32_t frameWidth = image->Width() / frames;
    if (frameWidth <= 0) return true;
    // Frames lie side by side: a strip 100 wide with 4 frames has frames of 25, and index 2 covers
    // x from 50 to 75.
    Rect source{index * frameWidth, 0, (index + 1) * frameWidth, image->Height()};
    // The negative y puts the box above the baseline, which matches DrawHtmlTextLocked, where
    // pictures stand on the baseline.
    PangoRectangle box{0, -source.Height() * PANGO_SCALE, frameWidth * PANGO_SCALE,
                       source.Height() * PANGO_SCALE};
    out_.pictures.push_back(HtmlPicture{out_.prepared.text.size(), image, source});
    AddShape(box, box);
    return true;
  }

  void AddShape(PangoRectangle ink, PangoRectangle logical) {
    size_t start = out_.prepared.text.size();
    Append(kPlaceholder);
    shapes_.push_back(pango_attr_shape_new(&ink, &logical));
    // The shape covers just the three bytes of its placeholder, although Append may have merged
    // them into a longer run.
    shapes_.back()->start_index = unsigned(start);
    shapes_.back()->end_index = unsigned(start + kPlaceholder.size());
  }

  // Inside a link the link colours win over a colour set before the link; a colour tag opened
  // within the link wins over them.
  Argb ColorOf(const Style& s) const {
    if (s.link >= 0 && !s.colorInsideLink) {
      return s.link == style_.hoverLink ? style_.linkHoverColor : style_.linkColor;
    }
    return s.color.value_or(style_.textColor);
  }

  void Insert(PangoAttribute* attr, const Run& run) {
    attr->start_index = unsigned(run.start);
    attr->end_index = unsigned(run.end);
    pango_attr_list_insert(out_.prepared.attrs, attr);
  }

  // Order matters here: the font description goes in first, so that the weight and style
  // attributes added after it for the same range can override what the font says.
  void BuildAttributes() {
    if (current_.link >= 0) out_.links[size_t(current_.link)].end = out_.prepared.text.size();
    out_.prepared.attrs = pango_attr_list_new();
    for (const Run& run : runs_) {
      const Style& s = run.style;
      if (s.fontIndex >= 0 && style_.fontAt) {
        Font font = style_.fontAt(s.fontIndex);
        PangoFontDescription* desc = DescribeFont(font);
        Insert(pango_attr_font_desc_new(desc), run);
        // The attribute keeps its own copy of the description, so this one must be freed here.
        pango_font_description_free(desc);
        if (font.underline) Insert(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), run);
        if (font.strikeout) Insert(pango_attr_strikethrough_new(TRUE), run);
      }
      if (s.bold > 0) Insert(pango_attr_weight_new(PANGO_WEIGHT_BOLD), run);
      if (s.italic > 0) Insert(pango_attr_style_new(PANGO_STYLE_ITALIC), run);
      if (s.underline > 0) Insert(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), run);
      if (s.strike > 0) Insert(pango_attr_strikethrough_new(TRUE), run);
      Argb color = ColorOf(s);
      // Widens 8 bits to pango's 16 so that both ends match: 0 stays 0, 128 becomes 32896 and 255
      // becomes 65535.
      auto channel = [](uint8_t v) { return guint16(v * 257); };
      Insert(pango_attr_foreground_new(channel(RedOf(color)), channel(GreenOf(color)), channel(BlueOf(color))),
             run);
      Insert(pango_attr_foreground_alpha_new(channel(AlphaOf(color))), run);
    }
    // The list takes ownership of the shapes; until this point shapes_ holds the sole pointers to
    // them.
    for (PangoAttribute* shape : shapes_) pango_attr_list_insert(out_.prepared.attrs, shape);
  }

  const bool singleLine_;
  // Held by reference, so the style has to outlive the parser. ParseHtml meets this by using a
  // temporary parser within one expression.
  const HtmlTextStyle& style_;
  ParsedHtml out_;
  Style current_;
  std::vector<std::optional<Argb>> colors_;
  std::vector<int> fonts_;
  std::vector<Run> runs_;
  std::vector<PangoAttribute*> shapes_;
  bool raw_ = false;
};

}  // namespace

ParsedHtml ParseHtml(std::string_view text, uint32_t flags, const HtmlTextStyle& style) {
  return HtmlParser(flags, style).Parse(text);
}

}  // namespace vexgfx
