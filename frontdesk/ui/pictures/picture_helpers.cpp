/*
 * Stamps text into saved snapshots, draws red frames onto pictures, and answers questions about
 * picture files: which encoder fits a MIME type, how large a picture is, whether the decoder
 * admits it, and whether a JPEG is complete. Both drawing functions decode a file, draw on the
 * picture in memory inside a scope, and encode the result as JPEG. Wide paths are converted to
 * UTF-8 before they reach a stream or the picture library. Apart from the map held by
 * AddNameForPic, nothing is remembered between calls.
 */
#include "ui/pictures/picture_helpers.h"

#include <apigate/sdk_records.h>
#include <apigate/store_records.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/font.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/gfx/picture.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/helpers/text_convert.h"

namespace {

constexpr const char* kStampFace = "微软雅黑";
// The leading FF is the alpha byte: box and text are fully opaque, so the picture never shows
// through behind the letters.
constexpr vexgfx::Argb kStampBox = 0xFF000000;
constexpr vexgfx::Argb kStampText = 0xFFFFFFFF;
constexpr vexgfx::Argb kFrameRed = 0xFFFF0000;

// A file that cannot be opened and an empty file both give an empty vector, so the caller needs
// just one check.
std::vector<uint8_t> ReadWholePictureFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// One point for every 64 pixels of width, rounded down: 1920 gives 30 points. Anything below 704
// pixels stays at 10, and anything from 3200 up stays at 50.
int StampFontPoints(int width) { return std::clamp(width / 64, 10, 50); }

bool AddNameForPic::StampName(const std::wstring& path, const std::wstring& text) {
  const std::string file = vexbase::WideToUtf8(path);
  // The whole file is read first, so the picture is rebuilt from memory and
  // the file itself is only replaced by the finished new one.
  const std::vector<uint8_t> bytes = ReadWholePictureFile(file);
  if (bytes.empty()) return false;
  std::optional<vexgfx::Picture> picture = vexgfx::Picture::FromMemory(bytes.data(), bytes.size());
  if (!picture || picture->Width() == 0 || picture->Height() == 0) return false;
  const int width = picture->Width();
  const int height = picture->Height();
  vexgfx::Font font;
  font.face = kStampFace;
  font.sizePixels = vexgfx::PointsToPixels(StampFontPoints(width));
  vexgfx::StringFormat format;
  format.vertical = vexgfx::TextAlign::Center;
  const std::string utf8 = vexbase::WideToUtf8(text);
  // The layout limits the measured text to about two thirds of the width: on a 1920 x 1080 picture
  // it is 1260 by 1060 pixels.
  const vexgfx::RectF layout{0, 0, static_cast<float>(2 * width / 3 - 20), static_cast<float>(height - 20)};
  const vexgfx::RectF measured = vexgfx::MeasureString(utf8, font, layout, format);
  const double textWidth = measured.width;
  const double textHeight = measured.height;
  // The box drawn below is 10 pixels wider and taller than the text. With these offsets its right
  // edge meets the picture's right edge, and its bottom ends 10 pixels above the lower edge. The
  // text starts 5 pixels inside the box.
  const double x = width - textWidth - 10;
  const double y = height - textHeight - 20;
  {
    // The scope ends the drawing object before the picture is encoded; keep SaveJpeg outside it.
    vexgfx::PictureGraphics graphics(*picture);
    graphics.FillRectangle(vexgfx::RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(textWidth + 10),
                                         static_cast<float>(textHeight + 10)},
                           kStampBox);
    graphics.DrawString(utf8, font,
                        vexgfx::RectF{static_cast<float>(x + 5), static_cast<float>(y + 5), static_cast<float>(textWidth),
                                      static_cast<float>(textHeight)},
                        format, kStampText);
  }
  if (!picture->SaveJpeg(file)) return false;
  // Reached only after a successful save, so an override can rely on the file already carrying the
  // text.
  OnNameStamped(path);
  return true;
}

void AddNameForPic::OnNameStamped(const std::wstring&) {}

void AddNameForPic::SetName(const std::wstring& key, intptr_t value) { names_[key] = value; }

// A result of 0 means either no entry or a stored 0; the two cannot be told apart.
intptr_t AddNameForPic::FindName(const std::wstring& key) const {
  auto found = names_.find(key);
  return found == names_.end() ? 0 : found->second;
}

void AddNameForPic::RemoveName(const std::wstring& key) { names_.erase(key); }

std::wstring GetWindowDeviceTitle(HWND playWindow) {
  HubletQzSdk* player = GetQzSdkPtr();
  HubletMain* main = GetMainPtr();
  if (!player || !main) return std::wstring();
  // Zeroed first because the result of GetHwndPlayState is not checked: if nothing is filled in,
  // the camera part of the title is simply empty.
  PlayWndInfo info{};
  player->GetHwndPlayState(playWindow, &info);
  std::vector<PlayRequest> requests;
  player->GetPlayRequests(&requests, playWindow);
  if (requests.empty()) return std::wstring();
  SdkStoreInfo store{};
  // GetStoreInfo returning 0 counts as an unknown store, and then there is no title at all rather
  // than one with the camera name alone.
  if (main->GetStoreInfo(requests.front().stChannel.nStoreId, &store) == 0) return std::wstring();
  return Utf8ToCString(vexbase::FieldText(store.achStoreName).c_str()) + L"-" +
         Utf8ToCString(vexbase::FieldText(info.achAlias).c_str());
}

// The comparison is case-sensitive and the first match wins. The result is a position in the list
// from ImageEncoders.
int GetEncoderClsid(const std::wstring& mimeType) {
  const std::string wanted = vexbase::WideToUtf8(mimeType);
  const std::vector<vexgfx::ImageEncoderInfo> encoders = vexgfx::ImageEncoders();
  for (size_t index = 0; index < encoders.size(); ++index) {
    if (wanted == encoders[index].mimeType) return static_cast<int>(index);
  }
  return -1;
}

// Loads the picture through the library to learn its size. Either output pointer may be null when
// the caller wants one dimension only.
void GetImageFileSize(const std::wstring& path, int* width, int* height) {
  std::optional<vexgfx::Picture> picture = vexgfx::Picture::FromFile(vexbase::WideToUtf8(path));
  if (!picture) return;
  if (width) *width = picture->Width();
  if (height) *height = picture->Height();
}

// Works from the size that ReadImageFileSize reports and never builds a Picture, so an oversized
// file can be judged without decoding it.
PictureFileFit PictureFileFitOf(const std::string& path) {
  int32_t width = 0;
  int32_t height = 0;
  if (!vexgfx::ReadImageFileSize(path, &width, &height)) return PictureFileFit::kUnknown;
  return vexgfx::ImageSizeWithinBound(width, height) ? PictureFileFit::kWithinBound : PictureFileFit::kBeyondBound;
}

// An unknown fit still names the file itself; only a size known to be beyond the bound is swapped
// for the failure picture.
std::wstring PictureFileImage(const std::string& path, PictureFileFit fit) {
  return fit == PictureFileFit::kBeyondBound ? std::wstring(kPictureFailedImage) : vexbase::Utf8ToWide(path);
}

std::wstring PictureFileImage(const std::string& path) { return PictureFileImage(path, PictureFileFitOf(path)); }

bool DrawRectsOnImage(const std::string& source, const std::string& target, const std::vector<PictureFrame>& frames) {
  if (frames.empty()) return false;
  std::optional<vexgfx::Picture> picture = vexgfx::Picture::FromFile(source);
  if (!picture) return false;
  {
    vexgfx::PictureGraphics graphics(*picture);
    graphics.SetPen(vexgfx::Pen::Solid(kFrameRed, 1));
    for (const PictureFrame& frame : frames) {
      // Frames are taken in the source picture's own pixels, without scaling.
      graphics.DrawRectangle(vexgfx::RectF{static_cast<float>(frame.x), static_cast<float>(frame.y),
                                           static_cast<float>(frame.width), static_cast<float>(frame.height)});
    }
  }
  return picture->SaveJpeg(target);
}

bool IsCompleteJpeg(const std::wstring& path) {
  // Opening at the end makes tellg return the file size.
  std::ifstream in(vexbase::WideToUtf8(path), std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  // Four bytes are the least that hold a start marker (FF D8) and an end marker (FF D9) without
  // overlap. A failed tellg returns -1 and is turned away here too.
  if (size < 4) return false;
  unsigned char head[2] = {};
  unsigned char tail[2] = {};
  in.seekg(0);
  in.read(reinterpret_cast<char*>(head), 2);
  in.seekg(size - 2);
  in.read(reinterpret_cast<char*>(tail), 2);
  // The stream state is tested as well, so a failed seek or read counts as incomplete. Bytes after
  // the end marker also make the file count as incomplete.
  return in && head[0] == 0xFF && head[1] == 0xD8 && tail[0] == 0xFF && tail[1] == 0xD9;
}
