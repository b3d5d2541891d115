/*
 * Parses the text form of an image descriptor: either a bare file name or a list of name=value
 * attributes. ParseImageDescriptor splits the text and hands each pair to Apply, which checks the
 * value and stores it. One malformed value or a missing equals sign rejects the whole text, while
 * an unknown attribute name is ignored. The result names a file or a resource, but whether that
 * exists is not checked here.
 */
#include "vexor/gfx/image_descriptor.h"
#include "vexor/base/text.h"
#include <charconv>
#include <vector>

namespace vexgfx {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimDescriptor(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Blanks around the number are allowed, but nothing else may remain: " 12 " gives 12, while "12a",
// an empty piece and a number out of range give nothing.
std::optional<int32_t> ParseInt(std::string_view s) {
  s = TrimDescriptor(s);
  int32_t value = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return value;
}

std::optional<Rect> ParseRect(std::string_view s) {
  std::vector<int32_t> values;
  while (true) {
    size_t comma = s.find(',');
    // Without a further comma the length is npos and substr takes the rest, so the last number
    // needs no case of its own. A trailing comma leaves an empty piece, which fails.
    auto value = ParseInt(s.substr(0, comma));
    if (!value) return std::nullopt;
    values.push_back(*value);
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  // Exactly four numbers are required, in the order left, top, right, bottom: "1,2,3" is refused.
  if (values.size() != 4) return std::nullopt;
  return Rect{values[0], values[1], values[2], values[3]};
}

std::optional<bool> ParseBool(std::string_view s) {
  s = TrimDescriptor(s);
  if (vexbase::EqualsIgnoreAsciiCase(s, "true")) return true;
  if (vexbase::EqualsIgnoreAsciiCase(s, "false")) return false;
  return std::nullopt;
}

// Applies one attribute; false when its value is malformed.
bool Apply(ImageDescriptor& d, std::string_view name, std::string_view value) {
  if (name == "file") {
    d.file = std::string(value);
  } else if (name == "res") {
    d.res = std::string(value);
  } else if (name == "restype") {
    d.restype = std::string(value);
  } else if (name == "source" || name == "dest") {
    auto rect = ParseRect(value);
    if (!rect) return false;
    (name == "source" ? d.source : d.dest) = *rect;
  } else if (name == "corner") {
    auto rect = ParseRect(value);
    // These four numbers are border widths, not coordinates, so negative ones are refused; the
    // drawing code subtracts them from the sides.
    if (!rect || rect->left < 0 || rect->top < 0 || rect->right < 0 || rect->bottom < 0) return false;
    d.corner = *rect;
  } else if (name == "mask") {
    d.mask = ParseColor(value);
    if (!d.mask) return false;
  } else if (name == "fade") {
    auto fade = ParseInt(value);
    // Checked before narrowing, as 256 would otherwise wrap to 0 in a uint8_t.
    if (!fade || *fade < 0 || *fade > 255) return false;
    d.fade = uint8_t(*fade);
  } else if (name == "hole" || name == "xtiled" || name == "ytiled") {
    auto flag = ParseBool(value);
    if (!flag) return false;
    (name == "hole" ? d.hole : name == "xtiled" ? d.xtiled : d.ytiled) = *flag;
  }
  // Reached for unknown names too, so they do not spoil the descriptor.
  return true;
}

}  // namespace

std::optional<ImageDescriptor> ParseImageDescriptor(std::string_view text) {
  text = TrimDescriptor(text);
  if (text.empty()) return std::nullopt;
  ImageDescriptor d;
  // Without an equals sign the whole text is the file name, inner blanks included.
  if (text.find('=') == std::string_view::npos) {
    d.file = std::string(text);
    return d;
  }
  size_t i = 0;
  while (true) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size()) break;
    size_t nameStart = i;
    while (i < text.size() && text[i] != '=' && !IsBlank(text[i])) ++i;
    std::string_view name = text.substr(nameStart, i - nameStart);
    while (i < text.size() && IsBlank(text[i])) ++i;
    // Refuses a name without an equals sign, as well as an equals sign without a name before it.
    if (name.empty() || i == text.size() || text[i] != '=') return std::nullopt;
    ++i;
    while (i < text.size() && IsBlank(text[i])) ++i;
    std::string_view value;
    // Quotes allow blanks in a value, and the closing quote must be of the same kind as the
    // opening one. Unquoted, "corner=4, 4,4,4" ends at the blank and is refused for its empty
    // second number.
    if (i < text.size() && (text[i] == '\'' || text[i] == '"')) {
      char quote = text[i++];
      size_t end = text.find(quote, i);
      if (end == std::string_view::npos) return std::nullopt;
      value = text.substr(i, end - i);
      i = end + 1;
    } else {
      size_t valueStart = i;
      while (i < text.size() && !IsBlank(text[i])) ++i;
      value = text.substr(valueStart, i - valueStart);
    }
    // When an attribute is repeated, the later value replaces the earlier one.
    if (!Apply(d, name, value)) return std::nullopt;
  }
  if (d.file.empty() && d.res.empty()) return std::nullopt;
  return d;
}

}  // namespace vexgfx
