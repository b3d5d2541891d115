#include "OpenOptions.h"

#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "InterruptBudget.h"
#include "corekit/ini_file.h"
#include "vexor/base/service_settings_path.h"

namespace VEX_Common_HLS {

namespace {

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

int OpenWithVerification(AVFormatContext* context, AVIOContext** pb, const char* url, int flags,
                         AVDictionary** options) {
  auto* hook = static_cast<TlsOpenHook*>(context->opaque);
  AVDictionary* local = nullptr;
  AVDictionary** used = options != nullptr ? options : &local;
  AddTlsVerification(used, hook->caFile);
  int result = hook->defaultOpen(context, pb, url, flags, used);
  av_dict_free(&local);
  return result;
}

}  // namespace

AVDictionary* BuildOpenOptions(const char* location, bool fast) {
  AVDictionary* options = nullptr;
  if (StartsWith(location, "rtmp:")) {
    if (fast) {
      av_dict_set_int(&options, "rtmp_buffer", 1000, 0);
      av_dict_set_int(&options, "probesize", 1024, 0);
      av_dict_set_int(&options, "analyzeduration", 100000, 0);
    }
  } else if (StartsWith(location, "http")) {
    // The socket read time-out in microseconds (the current name of the
    // option the HLS demuxer also hands on to each segment).
    av_dict_set(&options, "rw_timeout", "5000000", 0);
  } else if (StartsWith(location, "rtsp")) {
    av_dict_set(&options, "buffer_size", "1024000", 0);
    av_dict_set(&options, "max_delay", "500000", 0);
  }
  return options;
}

std::string ServiceCaFile() {
  lIniFile file(vexbase::ServiceSettingsPath());
  return file.readString("service", "ca_file", "");
}

void AddTlsVerification(AVDictionary** options, const std::string& caFile) {
  av_dict_set(options, "tls_verify", "1", 0);
  if (!caFile.empty()) av_dict_set(options, "ca_file", caFile.c_str(), 0);
}

void InstallTlsOpenHook(AVFormatContext* context, TlsOpenHook* hook) {
  hook->defaultOpen = context->io_open;
  context->opaque = hook;
  context->io_open = OpenWithVerification;
}

AVFormatContext* NewGuardedFormatContext(InterruptBudget* budget, TlsOpenHook* hook) {
  AVFormatContext* context = avformat_alloc_context();
  if (context == nullptr) return nullptr;
  budget->restart(InterruptBudget::kOpenBudgetMs);
  context->interrupt_callback.callback = InterruptBudget::interruptCallback;
  context->interrupt_callback.opaque = budget;
  InstallTlsOpenHook(context, hook);
  return context;
}

}  // namespace VEX_Common_HLS
