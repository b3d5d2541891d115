#pragma once
// Every picture the client's layouts and code name, with its size and how
// it is drawn. Pictures of several states are strips of equal cells, left
// to right, in the order the layouts' and code's source rectangles take
// them.
#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace imagegen {

struct Picture {
  std::string path;  // relative to ResCfg
  int width = 0;
  int height = 0;
  std::function<void(cairo_t*, int width, int height)> paint;
};

std::vector<Picture> Catalogue();

}  // namespace imagegen
