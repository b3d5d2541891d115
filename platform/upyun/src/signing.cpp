// The signature of a storage request and the texts it is made of.
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <ctime>

#include "vexor/upyun/upyun.h"

namespace vexupyun {
namespace {

// Writes the high half of each byte first, so 0xA5 becomes "a5". The digits are lower case because
// the digest's text itself serves as the signing key.
std::string Hex(const unsigned char* data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    hex.push_back(kDigits[data[i] >> 4]);
    hex.push_back(kDigits[data[i] & 0x0f]);
  }
  return hex;
}

// Spelled out as ASCII ranges, so the result does not depend on the locale as isalnum would.
bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

}  // namespace

// Fixed English names: the header must not follow the process locale.
std::string Rfc1123Date(int64_t secondsSince1970) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const time_t value = static_cast<time_t>(secondsSince1970);
  struct tm utc {};
  // The reentrant form fills the caller's struct, so threads do not share a buffer.
  gmtime_r(&value, &utc);
  char text[40];
  // tm_mon counts from 0 and tm_year from 1900. Second 0 gives "Thu, 01 Jan 1970 00:00:00 GMT", 29
  // characters.
  std::snprintf(text, sizeof(text), "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday % 7], utc.tm_mday,
                kMonths[utc.tm_mon % 12], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

std::string EncodeRemotePath(const std::string& remotePath) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : remotePath) {
    // Without the cast a byte such as 0xE8 could be negative and index outside the digit table;
    // with it the byte becomes "%E8". A '%' is encoded too, so an already encoded path would be
    // encoded twice.
    const auto byte = static_cast<unsigned char>(c);
    if (Unreserved(byte)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kDigits[byte >> 4]);
      out.push_back(kDigits[byte & 0x0f]);
    }
  }
  return out;
}

std::string Md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // An empty text reports that the digest could not be made.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr) != 1) return {};
  return Hex(digest, size);
}

std::string SignRequest(const std::string& passwordMd5, const std::string& method, const std::string& requestPath,
                        const std::string& date, const std::string& contentMd5) {
  std::string text = method + "&" + requestPath + "&" + date;
  // Without a content digest its separator is left out as well, so the text ends with the date.
  if (!contentMd5.empty()) text += "&" + contentMd5;
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int macSize = 0;
  if (HMAC(EVP_sha1(), passwordMd5.data(), static_cast<int>(passwordMd5.size()),
           reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &macSize) == nullptr) {
    return {};
  }
  // The 20 bytes of a SHA-1 code need 4 * ((20 + 2) / 3) = 28 characters, and one more for the NUL
  // that EVP_EncodeBlock writes.
  std::string encoded(4 * ((macSize + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), mac, static_cast<int>(macSize));
  // The returned length does not count that NUL, so this cuts it off.
  encoded.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return encoded;
}

}  // namespace vexupyun
