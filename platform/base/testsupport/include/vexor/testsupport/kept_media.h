#pragma once
// Media the tests make with the ffmpeg program, kept in the build's
// test-media folder: ctest starts every test as a process of its own and
// many of them make the same clip, so each clip is made once and copied.
#include <functional>
#include <string>

namespace vextest {

// Gives `output` the file `make` writes there. `recipe` is everything that
// decides its bytes (the ffmpeg arguments but the output's name; generated
// inputs only, never a file whose contents a test changes): a file
// kept for the same recipe and extension is copied to `output`; otherwise
// make() runs and, when it succeeds, its file is kept whole (renamed into
// place, so a test running beside never reads half of it). The result of
// the copy, else of make().
bool MakeOnce(const std::string& recipe, const std::string& output, const std::function<bool()>& make);

}  // namespace vextest
