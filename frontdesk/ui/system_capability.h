#pragma once
// What the machine is: processors, available memory and the adapter of the
// primary monitor, read once at start-up through a probe, rated into a
// level (2 marks a low-end machine, on which video decoding goes to
// software). The process-wide monitor list is rebuilt by the probe from the
// window layer; the full-screen code marks the entries it occupies.
#include <vexor/win32/win_types.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

enum GpuVendor : int32_t { kGpuUnknown = 0, kGpuIntel = 1, kGpuAmd = 2, kGpuOther = 3 };

struct CapabilityReadings {
  int32_t processorCount = 0;
  uint64_t availableMemoryMb = 0;
  int32_t gpuVendor = kGpuUnknown;
  uint64_t videoMemoryMb = 0;
};

// The source of the readings; tests give their own values.
class ICapabilityProbe {
 public:
  virtual ~ICapabilityProbe() = default;
  virtual CapabilityReadings Read() = 0;
};

// The machine's readings: the processors this process has
// (ProcessProcessorCount: its affinity mask capped by its CPU quota), MemAvailable of
// <root>proc/meminfo, and the first display adapter of <root>sys/class/drm
// (PCI vendor 0x8086 Intel, 0x1002 AMD, any other "other"; video memory
// from the driver's VRAM total where it reports one, else 0). `root` is "/"
// on a real system.
class MachineCapabilityProbe final : public ICapabilityProbe {
 public:
  explicit MachineCapabilityProbe(std::string root = "/") : root_(std::move(root)) {}
  CapabilityReadings Read() override;

 private:
  std::string root_;
};

struct MonitorEntry {
  int32_t state = 0;  // 2 while a full-screen window occupies it
  HWND window = nullptr;
  HMONITOR monitor = nullptr;
  int32_t number = 0;  // 1-based
  int32_t primary = 0;
  RECT rect{};
};

std::vector<MonitorEntry>& MonitorList();
bool IsMainMonitor(HMONITOR monitor);

class SystemCapability {
 public:
  // Rebuilds the monitor list and takes the probe's readings.
  explicit SystemCapability(ICapabilityProbe& probe);
  int32_t GetLevel();
  int32_t CpuLevel() const;
  int32_t MemoryLevel() const;
  int32_t GpuLevel() const;
  const CapabilityReadings& readings() const { return readings_; }

 private:
  int32_t level_ = 0;
  CapabilityReadings readings_;
};

// The probe start-up reads: the machine's unless a test set another (not
// owned; null restores the machine's).
ICapabilityProbe& CapabilityProbe();
void SetCapabilityProbe(ICapabilityProbe* probe);

// The process's capability object (created by start-up); null before.
SystemCapability* GetSystemCapability();
void SetSystemCapability(SystemCapability* capability);

// Processor load in percent since the previous call (the first call measures
// since boot) over the processors this process is given (ProcessProcessors);
// 0 when /proc/stat cannot be read or no time has passed.
int32_t getCpuRate();
// The same over another stat file: the sum of its lines of `processors`, or
// its machine line where it has none of them (or none are named).
int32_t CpuRateFromStatFile(const std::string& path, const std::set<unsigned>& processors = {});
