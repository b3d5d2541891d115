// DownloadUrl.db as the download list finds it in the user folder: a
// header and fixed-size task records of any bytes. The list loads it, every
// task's target path is judged, the first task is started, one removed, and
// the list saved and loaded again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "downloads/download_list.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz::MakeScratchFolder("downloads");
  fuzz::WriteScratch("downloads/" + std::string(kDownloadStoreName), data, size);
  DownloadList list([](const SdkDownloadUrlRecord&) {}, [](int, const SdkDownloadUrlRecord&) {});
  list.SetFolder(folder);
  const auto tasks = list.Snapshot();
  std::string target;
  for (const SdkDownloadUrlRecord& task : tasks) DownloadTargetPath(task, &target);
  if (!tasks.empty()) {
    list.Start(tasks.front().achKey);
    list.Remove(tasks.back().achKey);
  }
  list.StopTransfers();
  list.Load();
  return 0;
}
