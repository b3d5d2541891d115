#pragma once
// Texts and files the end-to-end tests hand the simulator: times as the
// service writes them, the path part of its addresses, file sizes and
// JPEG bytes.
#include <vexor/base/folders.h>
#include <vexor/gfx/picture.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// `seconds` since 1970 as local "YYYY-MM-DD hh:mm:ss".
inline std::string E2eLocalTimeText(int64_t seconds) {
  const std::time_t value = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&value, &local);
  char text[32] = {};
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The path part of an address ("https://host:port/a/b" gives "/a/b").
inline std::string E2eUrlPath(const std::string& url) {
  const size_t host = url.find("://");
  const size_t slash = host == std::string::npos ? std::string::npos : url.find('/', host + 3);
  return slash == std::string::npos ? std::string() : url.substr(slash);
}

// The whole of a file (empty when it cannot be read).
inline std::string E2eFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The size of a file, 0 while there is none.
inline uintmax_t E2eFileSize(const std::string& path) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// A 64x48 JPEG of one colour, written as `fileName` in the data folder;
// its bytes, empty when it could not be written.
inline std::string E2eJpegBytes(const std::string& fileName, uint32_t colour) {
  const std::string path = vexbase::DataFolder() + fileName;
  if (!vexgfx::Picture(64, 48, colour).SaveJpeg(path)) return {};
  return E2eFileBytes(path);
}
