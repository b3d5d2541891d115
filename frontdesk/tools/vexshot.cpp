// vexshot: waits (bounded) until a window of the given class exists among
// the windows of the runtime folder (VEXOR_RUNTIME_DIR), then saves the X
// display's screen (DISPLAY) as PNG. scripts/demo and the end-to-end tests
// use it to see the client on its X server.
//
//   vexshot <window class> <timeout ms> <output.png>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <unistd.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Polls for a visible window of the class, whatever its title. The clock is steady, so a change of
// the system time does not alter the wait. With a timeout of 0 or less the loop body never runs
// and the answer is false, even if the window is there.
bool WaitForWindow(const std::wstring& className, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    HWND hwnd = FindWindowW(className.c_str(), nullptr);
    if (hwnd && IsWindowVisible(hwnd)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Expects `rgb` to hold width * height * 3 bytes, top row first, without padding: at width 100,
// row 2 starts at byte 600.
bool SavePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, which then yields nonzero, so a
  // failure in a png call below ends in this cleanup too.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, const_cast<unsigned char*>(&rgb[static_cast<size_t>(y) * width * 3]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes what is still buffered, so a write that fails this late still makes the result
  // false.
  return std::fclose(file) == 0;
}

// Reads the root window, so the picture covers the whole screen and not just the window waited
// for. The result stays false when no image comes back.
bool ShootScreen(const std::string& path) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  bool saved = false;
  if (image) {
    std::vector<unsigned char> rgb(static_cast<size_t>(attributes.width) * attributes.height * 3);
    for (int y = 0; y < attributes.height; ++y) {
      for (int x = 0; x < attributes.width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        unsigned char* out = &rgb[(static_cast<size_t>(y) * attributes.width + x) * 3];
        // Takes the pixel as 0xRRGGBB: 0x1890FF gives the bytes 0x18, 0x90, 0xFF, the order an RGB
        // row needs.
        out[0] = static_cast<unsigned char>((pixel >> 16) & 0xFF);
        out[1] = static_cast<unsigned char>((pixel >> 8) & 0xFF);
        out[2] = static_cast<unsigned char>(pixel & 0xFF);
      }
    }
    saved = SavePng(path, attributes.width, attributes.height, rgb);
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vexshot <window class> <timeout ms> <output.png>\n");
    return 2;
  }
  // atoi turns text that is no number into 0, which ends the wait at once with exit code 1; code 2
  // is kept for a wrong argument count.
  if (!WaitForWindow(vexbase::Utf8ToWide(argv[1]), std::atoi(argv[2]))) {
    std::fprintf(stderr, "vexshot: no %s window within %s ms\n", argv[1], argv[2]);
    return 1;
  }
  // The window has been mapped; give the client a moment to present its
  // first frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  if (!ShootScreen(argv[3])) {
    std::fprintf(stderr, "vexshot: the screen could not be saved\n");
    return 1;
  }
  return 0;
}
