#pragma once
// The processors this process really has: those of its affinity mask that
// are online, capped by the CPU quota of its control group (or of a group
// above it) where one is set. A machine held to 3 processors by taskset or a
// container's quota is a 3-processor machine to the client, however many the
// machine itself has online.
#include <cstdint>
#include <set>
#include <string>

// Read under `root` ("/" on a real system): <root>proc/self/status
// (Cpus_allowed_list), <root>sys/devices/system/cpu/online, and the group's
// quota from <root>proc/self/cgroup with <root>sys/fs/cgroup (cpu.max of the
// unified hierarchy, or cpu.cfs_quota_us over cpu.cfs_period_us of the cpu
// controller's). A quota of 2.5 processors gives 3. 0 when neither the mask
// nor the online list can be read.
int32_t ProcessProcessorCount(const std::string& root);

// The processors of the affinity mask that are online (the mask alone, or
// the online list alone, where only one can be read); empty when neither
// can be read.
std::set<unsigned> ProcessProcessors(const std::string& root);
