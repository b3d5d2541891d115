#pragma once
// Still-picture helpers of the client: the encoder lookup, a picture's
// size, red frames drawn onto a picture, whether a snapshot file is
// complete, and AddNameForPic, which stamps a text (the store and camera
// name) into the lower right corner of a saved snapshot. GUI thread.
#include <vexor/win32/win_types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AddNameForPic {
 public:
  virtual ~AddNameForPic() = default;
  // Rewrites the JPEG at `path` with `text` in white on a black box in its
  // lower right corner (font size width / 64 points, 10 to 50). The new
  // picture replaces the file only once it is completely written; a file
  // that cannot be read or decoded stays as it was (false).
  virtual bool StampName(const std::wstring& path, const std::wstring& text);
  // After the file was rewritten; nothing here.
  virtual void OnNameStamped(const std::wstring& path);

  // The play window remembered for a snapshot path (0 when none).
  void SetName(const std::wstring& key, intptr_t value);
  intptr_t FindName(const std::wstring& key) const;
  void RemoveName(const std::wstring& key);

 private:
  std::map<std::wstring, intptr_t> names_;
};

// "<store name>-<camera name>" of the first play request of a play window;
// empty when the window plays nothing or its store is unknown.
std::wstring GetWindowDeviceTitle(HWND playWindow);
// The index of the picture encoder with exactly this MIME type, -1 when
// there is none.
int GetEncoderClsid(const std::wstring& mimeType);
// Width and height of a picture file; both unchanged when it is missing or
// no picture.
void GetImageFileSize(const std::wstring& path, int* width, int* height);
struct PictureFrame {
  int32_t x, y, width, height;
};
// Draws each frame in opaque red (1 pixel) onto the source picture and
// saves it as JPEG to `target`; nothing at all without frames.
bool DrawRectsOnImage(const std::string& source, const std::string& target, const std::vector<PictureFrame>& frames);
// A snapshot counts as written once its file is a JPEG that ends with the
// end-of-image marker (the player writes it in pieces).
bool IsCompleteJpeg(const std::wstring& path);
// The failure picture of the picture pages and tiles.
inline constexpr const wchar_t* kPictureFailedImage = L"file='PIC_LOAD_FAILED.png'";
// Whether a picture file fits the decoder's memory bound, by its header;
// unknown while the header cannot be read (a file still being written, or
// no picture at all).
enum class PictureFileFit { kUnknown, kWithinBound, kBeyondBound };
PictureFileFit PictureFileFitOf(const std::string& path);
// What a control's background names to show a picture file of that fit:
// the file itself, or the failure picture for a picture beyond the bound
// (the drawing layer would refuse it and the control would stay empty).
std::wstring PictureFileImage(const std::string& path, PictureFileFit fit);
std::wstring PictureFileImage(const std::string& path);
// The font size in points of a stamp on a picture `width` pixels wide.
int StampFontPoints(int width);
