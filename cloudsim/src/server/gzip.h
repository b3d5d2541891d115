#pragma once
#include <string>
#include <string_view>

namespace cloudsim {

// `data` as one gzip member (what "Content-Encoding: gzip" carries).
std::string GzipEncode(std::string_view data);

}  // namespace cloudsim
