#pragma once
// Text from outside shown in a label that draws the toolkit's HTML-lite:
// the result draws exactly the given characters, whatever tags they spell.
#include <string>

std::wstring EscapeHtmlText(const std::wstring& text);
