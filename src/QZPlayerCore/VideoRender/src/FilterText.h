#pragma once
// Texts and paths that go into FFmpeg filter-graph descriptions. A value is
// escaped twice, for the option parser of its filter (':' and quotes) and
// for the graph parser ('[', ']', ',', ';'), so whatever it holds stays one
// option value: it can add neither filters nor options.
#include <string>
#include <string_view>

namespace VEX_Common_Player {

std::string FilterGraphValue(std::string_view value);

// A local file as FFmpeg opens it: backslashes become slashes and the file
// protocol is named, so a path can never select a network protocol.
std::string LocalFileUrl(std::string_view path);

}  // namespace VEX_Common_Player
