// Pictures from files and answers: the format sniffed from the bytes, the
// header's size read without decoding, and the whole picture decoded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_file.h"
#include "vexor/gfx/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vexgfx::DetectImageFormat(data, size);
  const auto picture = vexgfx::DecodeImage(data, size);
  const std::string path = fuzz::WriteScratch("picture", data, size);
  int32_t width = 0;
  int32_t height = 0;
  const bool sized = vexgfx::ReadImageFileSize(path, &width, &height);
  // A decoded picture is never larger than the bound the decoder promises.
  if (picture && static_cast<int64_t>(picture->Width()) * picture->Height() > vexgfx::kMaxImagePixels) std::abort();
  if (picture && sized && (width != picture->Width() || height != picture->Height())) std::abort();
  return 0;
}
