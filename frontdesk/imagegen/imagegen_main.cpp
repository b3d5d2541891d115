// Draws the client's resource pictures into a ResCfg folder:
//   vexor_imagegen <ResCfg folder>
// Every picture is our own drawing, made here at build time (see
// README.md of this folder for the licence).
#include <cairo.h>

#include <cstdio>
#include <filesystem>

#include "catalogue.h"

namespace {

bool WritePicture(const std::filesystem::path& folder, const imagegen::Picture& picture) {
  const std::filesystem::path target = folder / picture.path;
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
  picture.paint(cr, picture.width, picture.height);
  cairo_destroy(cr);
  const bool written = cairo_surface_write_to_png(surface, target.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!written) std::fprintf(stderr, "vexor_imagegen: cannot write %s\n", target.c_str());
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vexor_imagegen <ResCfg folder>\n");
    return 2;
  }
  int failed = 0;
  for (const imagegen::Picture& picture : imagegen::Catalogue()) failed += WritePicture(argv[1], picture) ? 0 : 1;
  return failed == 0 ? 0 : 1;
}
