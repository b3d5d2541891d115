#pragma once
// How an FFmpeg-based source opens a location: the demuxer options that
// follow from the location's prefix, and certificate verification for every
// TLS connection the open makes (the playlist and each segment it names).
#include <string>

struct AVDictionary;
struct AVFormatContext;
struct AVIOContext;

namespace VEX_Common_HLS {

// Options for `location` (case-sensitive prefixes):
//   "rtmp:" fast: rtmp_buffer 1000, probesize 1024, analyzeduration 100000
//   "http" (so also "https"): a socket read time-out of 5 s
//   "rtsp": buffer_size 1024000, max_delay 500000
// Null when there are none. The caller frees the dictionary.
AVDictionary* BuildOpenOptions(const char* location, bool fast);

// The CA file that TLS verification trusts besides the system's: the
// "ca_file" value of [service] in the service settings file
// (vexbase::ServiceSettingsPath); empty when not set.
std::string ServiceCaFile();

// Adds certificate verification (with `caFile` when not empty) to `options`.
void AddTlsVerification(AVDictionary** options, const std::string& caFile);

// Routes every open of `context` (the top location and everything nested,
// such as HLS segments) through one that adds certificate verification.
// `hook` must outlive the context.
struct TlsOpenHook {
  std::string caFile;
  int (*defaultOpen)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) = nullptr;
};
void InstallTlsOpenHook(AVFormatContext* context, TlsOpenHook* hook);

class InterruptBudget;

// A new demuxer context ready for avformat_open_input: its blocking calls
// end when `budget` (restarted with the open budget) runs out or is aborted,
// and every open it makes verifies TLS through `hook`. Both must outlive the
// context. Null when FFmpeg cannot allocate one.
AVFormatContext* NewGuardedFormatContext(InterruptBudget* budget, TlsOpenHook* hook);

}  // namespace VEX_Common_HLS
