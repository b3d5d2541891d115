/*
 * Reads the machine's processors, memory and first display adapter, and rates each as unrated (0),
 * sufficient (1) or low (2). A SystemCapability rebuilds the monitor list, then takes one set of
 * readings from its probe, and its level methods work on that copy without going back to the
 * machine. A reading that cannot be had is 0 and leaves its rating at 0, which does not count as
 * low. The processor load stands apart: it compares a stat file's running totals with those kept
 * from the call before.
 */
#include "ui/system_capability.h"

#include "ui/process_processors.h"

#include <vexor/base/debug_output.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

namespace {

constexpr uint64_t kMemoryLowIntelMb = 2560;
constexpr uint64_t kMemoryLowOtherMb = 1536;
// Inclusive, unlike the memory limits: 1535 MB is low and 1536 MB is sufficient.
constexpr uint64_t kVideoMemoryLowMb = 1535;
constexpr int32_t kMinimumSufficientCpus = 4;

// A file that cannot be opened gives an empty text, which the parsers below turn into 0.
std::string CapabilityFileText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Rounds down to whole megabytes (2097152 kB gives 2048); 0 when no line matches, which
// MemoryLevel takes as unrated.
uint64_t CapabilityMemAvailableMb(const std::string& meminfo) {
  std::istringstream lines(meminfo);
  std::string line;
  while (std::getline(lines, line)) {
    unsigned long long kb = 0;
    if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kb) == 1) return kb / 1024;
  }
  return 0;
}

GpuVendor CapabilityVendorOf(const std::string& pciVendor) {
  // Base 16 accepts the "0x" prefix and stops at the newline; an empty text gives 0, hence
  // kGpuUnknown.
  const unsigned long id = std::strtoul(pciVendor.c_str(), nullptr, 16);
  if (id == 0x8086) return kGpuIntel;
  if (id == 0x1002) return kGpuAmd;
  return id ? kGpuOther : kGpuUnknown;
}

void CapabilityReadAdapter(const std::string& root, CapabilityReadings& readings) {
  std::error_code error;
  std::filesystem::path drm = std::filesystem::path(root) / "sys/class/drm";
  std::vector<std::string> cards;
  // With the error code a missing directory yields an empty range instead of an exception, so the
  // readings keep their defaults.
  for (const auto& entry : std::filesystem::directory_iterator(drm, error)) {
    const std::string name = entry.path().filename().string();
    // A name with a dash is a connector of a card, such as card0-HDMI-A-1, not an adapter.
    if (name.rfind("card", 0) == 0 && name.find('-') == std::string::npos) cards.push_back(entry.path().string());
  }
  // Directory order is unspecified; sorting makes the choice of the first card repeatable.
  std::sort(cards.begin(), cards.end());
  if (cards.empty()) return;
  readings.gpuVendor = CapabilityVendorOf(CapabilityFileText(cards.front() + "/device/vendor"));
  const std::string vram = CapabilityFileText(cards.front() + "/device/mem_info_vram_total");
  // Bytes to megabytes: 2147483648 >> 20 is 2048. A driver without this file gives 0, which
  // GpuLevel leaves unrated.
  readings.videoMemoryMb = std::strtoull(vram.c_str(), nullptr, 10) >> 20;
  char line[64];
  std::snprintf(line, sizeof line, "gpu type=%d size=%" PRIu64 "MB\n", readings.gpuVendor, readings.videoMemoryMb);
  vexbase::OutputDebugText(line);
}

BOOL CapabilityAddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
  MonitorEntry entry;
  entry.monitor = monitor;
  // Taken before the push, so the first monitor gets 1.
  entry.number = static_cast<int32_t>(MonitorList().size()) + 1;
  entry.primary = MonitorFromWindow(GetDesktopWindow(), MONITOR_DEFAULTTONULL) == monitor ? 1 : 0;
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (entry.primary) {
    GetWindowRect(GetDesktopWindow(), &entry.rect);
  } else if (GetMonitorInfoW(monitor, &info)) {
    entry.rect = info.rcMonitor;
  }
  MonitorList().push_back(entry);
  return TRUE;
}

SystemCapability*& CapabilityInstance() {
  static SystemCapability* instance = nullptr;
  return instance;
}

struct CpuTimes {
  uint64_t idle = 0;
  uint64_t kernel = 0;
  uint64_t user = 0;
};

// One processor line's times ("cpu" or "cpuN", then user nice system idle
// iowait irq softirq and, where the kernel counts it, steal); the kernel
// time includes the idle time, as the load formula expects.
std::optional<CpuTimes> TimesOfStatLine(std::istringstream& fields) {
  uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
  // The first seven times are required; a shorter line such as "cpu0 1 2 3 4" is passed over by
  // the caller.
  if (!(fields >> user >> nice >> system >> idle >> iowait >> irq >> softirq)) return std::nullopt;
  fields >> steal;
  return CpuTimes{idle + iowait, system + irq + softirq + steal + idle + iowait, user + nice};
}

// The summed times of the file's lines of `processors`; its machine line
// where it has none of them. The processor lines come first in the file.
std::optional<CpuTimes> StatTimesOf(const std::string& path, const std::set<unsigned>& processors) {
  std::ifstream in(path);
  std::optional<CpuTimes> machine;
  std::optional<CpuTimes> given;
  std::string line;
  // The processor lines lead the file, so the first other line ends the reading.
  while (std::getline(in, line) && line.rfind("cpu", 0) == 0) {
    std::istringstream fields(line);
    std::string label;
    fields >> label;
    const std::optional<CpuTimes> times = TimesOfStatLine(fields);
    if (!times) continue;
    if (label == "cpu") {
      machine = times;
      continue;
    }
    char* end = nullptr;
    const unsigned long processor = std::strtoul(label.c_str() + 3, &end, 10);
    // Skips labels without a number, with trailing characters, or of a processor not asked for.
    if (end == label.c_str() + 3 || *end != '\0' || processors.count(static_cast<unsigned>(processor)) == 0) continue;
    // Set at the first match, so that no match at all can be told from times of zero and falls
    // back to the machine line.
    if (!given) given = CpuTimes{};
    given->idle += times->idle;
    given->kernel += times->kernel;
    given->user += times->user;
  }
  return given ? given : machine;
}

}  // namespace

CapabilityReadings MachineCapabilityProbe::Read() {
  CapabilityReadings readings;
  readings.processorCount = ProcessProcessorCount(root_);
  readings.availableMemoryMb = CapabilityMemAvailableMb(CapabilityFileText(root_ + "proc/meminfo"));
  char line[64];
  std::snprintf(line, sizeof line, "Memory PhysicalAvailable: %" PRIu64 "\n", readings.availableMemoryMb);
  vexbase::OutputDebugText(line);
  CapabilityReadAdapter(root_, readings);
  return readings;
}

std::vector<MonitorEntry>& MonitorList() {
  static std::vector<MonitorEntry> monitors;
  return monitors;
}

bool IsMainMonitor(HMONITOR monitor) {
  for (const MonitorEntry& entry : MonitorList()) {
    if (entry.primary) return entry.monitor == monitor;
  }
  return false;
}

SystemCapability::SystemCapability(ICapabilityProbe& probe) {
  // The callback appends and numbers by list size, so stale entries would shift the numbers.
  MonitorList().clear();
  EnumDisplayMonitors(nullptr, nullptr, &CapabilityAddMonitor, 0);
  readings_ = probe.Read();
}

int32_t SystemCapability::CpuLevel() const {
  if (readings_.processorCount == 0) return 0;
  return readings_.processorCount >= kMinimumSufficientCpus ? 1 : 2;
}

int32_t SystemCapability::MemoryLevel() const {
  // The limit depends on the vendor, so without one the memory stays unrated.
  if (readings_.availableMemoryMb == 0 || readings_.gpuVendor == kGpuUnknown) return 0;
  const uint64_t low = readings_.gpuVendor == kGpuIntel ? kMemoryLowIntelMb : kMemoryLowOtherMb;
  return readings_.availableMemoryMb < low ? 2 : 1;
}

int32_t SystemCapability::GpuLevel() const {
  if (readings_.gpuVendor == kGpuUnknown || readings_.videoMemoryMb == 0) return 0;
  if (readings_.gpuVendor == kGpuIntel) return 1;
  return readings_.videoMemoryMb <= kVideoMemoryLowMb ? 2 : 1;
}

int32_t SystemCapability::GetLevel() {
  // 0 means not rated yet; the readings are set in the constructor, so the first result holds.
  if (level_) return level_;
  level_ = (CpuLevel() == 2 || MemoryLevel() == 2 || GpuLevel() == 2) ? 2 : 1;
  return level_;
}

namespace {
ICapabilityProbe*& CapabilityProbeOverride() {
  static ICapabilityProbe* probe = nullptr;
  return probe;
}
}  // namespace

ICapabilityProbe& CapabilityProbe() {
  static MachineCapabilityProbe machine;
  return CapabilityProbeOverride() ? *CapabilityProbeOverride() : machine;
}

void SetCapabilityProbe(ICapabilityProbe* probe) { CapabilityProbeOverride() = probe; }

SystemCapability* GetSystemCapability() { return CapabilityInstance(); }

void SetSystemCapability(SystemCapability* capability) { CapabilityInstance() = capability; }

int32_t CpuRateFromStatFile(const std::string& path, const std::set<unsigned>& processors) {
  static std::mutex mutex;
  static CpuTimes previous;
  const std::optional<CpuTimes> now = StatTimesOf(path, processors);
  // Returns before the kept totals change, so a failed read does not disturb the next measurement.
  if (!now) return 0;
  std::lock_guard<std::mutex> lock(mutex);
  const uint64_t idleDelta = now->idle - previous.idle;
  const uint64_t total = (now->kernel - previous.kernel) + (now->user - previous.user);
  previous = *now;
  // From user 100, system 100, idle 800 to 160, 120, 820: total 100, idle 20, load 80. The kernel
  // time contains the idle time, so it is taken off once.
  const int32_t load = total == 0 ? 0 : static_cast<int32_t>((total - idleDelta) * 100 / total);
  char line[32];
  std::snprintf(line, sizeof line, "getCpuRate =%d\n", load);
  vexbase::OutputDebugText(line);
  return load;
}

int32_t getCpuRate() { return CpuRateFromStatFile("/proc/stat", ProcessProcessors("/")); }
