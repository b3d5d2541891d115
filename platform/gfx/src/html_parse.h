#pragma once
// HTML-lite text turned into a prepared text with pango attributes, plus the
// pictures and links laid into it.
#include "text_layout.h"
#include "vexor/gfx/html_text.h"
#include <memory>

namespace vexgfx {

struct HtmlPicture {
  size_t byteIndex = 0;                   // of its placeholder character
  std::shared_ptr<const Surface> image;
  Rect source;                            // the frame to show
};

struct HtmlLinkRange {
  std::string target;
  size_t start = 0, end = 0;              // byte range in the prepared text
};

struct ParsedHtml {
  PreparedText prepared;
  std::vector<HtmlPicture> pictures;
  std::vector<HtmlLinkRange> links;
};

ParsedHtml ParseHtml(std::string_view text, uint32_t flags, const HtmlTextStyle& style);

}  // namespace vexgfx
