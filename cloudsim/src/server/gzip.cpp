/*
 * Compresses the given bytes into a gzip member with a single deflate call, giving an empty string
 * when zlib fails.
 */
#include "server/gzip.h"

#include <zlib.h>

namespace cloudsim {

std::string GzipEncode(std::string_view data) {
  z_stream stream{};
  // 15 window bits plus 16 asks zlib for the gzip wrapper.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return {};
  }
  // deflateBound covers the worst case, so one Z_FINISH call has room to end the stream.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  // Any other result means an unfinished stream, whose partial output is dropped.
  return result == Z_STREAM_END ? out : std::string{};
}

}  // namespace cloudsim
