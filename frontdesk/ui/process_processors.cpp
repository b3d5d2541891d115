/*
 * Works out how many processors the process may use from text files under a root folder.
 * ProcessProcessors intersects the affinity list with the online list, and ProcessProcessorCount
 * lowers that set's size to the control group's quota. Readers return nullopt for what cannot be
 * read or is not set, so such a source puts no limit on the result. The root is joined to the
 * names as it is, so it must end in a slash.
 */
#include "ui/process_processors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

namespace {

std::optional<std::string> ProcessorFileText(const std::string& path) {
  std::ifstream in(path);
  // Only a file that does not open gives nullopt; an empty one gives an empty string, which the
  // parsers read as naming nothing.
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// "0-3,6,8-9" names processors 0 to 3, 6, 8 and 9.
std::set<unsigned> ProcessorsOfList(const std::string& list) {
  constexpr unsigned kMostProcessors = 1u << 16;  // more than any kernel numbers
  std::set<unsigned> processors;
  std::istringstream ranges(list);
  std::string range;
  while (std::getline(ranges, range, ',')) {
    unsigned first = 0, last = 0;
    // "0-3" fills both fields; "6" fills one, and last is then set to 6. %u skips leading white
    // space, such as the tab after the label in the status file.
    const int fields = std::sscanf(range.c_str(), "%u-%u", &first, &last);
    if (fields == 1) last = first;
    // Malformed, reversed or too large ranges are skipped and the others kept. The upper bound
    // also lets the loop below end: with last at the largest unsigned value, processor <= last
    // would hold forever.
    if (fields < 1 || last < first || last >= kMostProcessors) continue;
    for (unsigned processor = first; processor <= last; ++processor) processors.insert(processor);
  }
  return processors;
}

std::optional<std::set<unsigned>> AffinityOf(const std::string& root) {
  const std::optional<std::string> status = ProcessorFileText(root + "proc/self/status");
  if (!status) return std::nullopt;
  std::istringstream lines(*status);
  std::string line;
  const std::string label = "Cpus_allowed_list:";
  while (std::getline(lines, line)) {
    if (line.rfind(label, 0) == 0) return ProcessorsOfList(line.substr(label.size()));
  }
  return std::nullopt;
}

// A group's quota in processors; nullopt where it sets none.
std::optional<double> QuotaOfUnifiedGroup(const std::string& folder) {
  const std::optional<std::string> text = ProcessorFileText(folder + "/cpu.max");
  if (!text) return std::nullopt;
  long long quota = 0, period = 0;
  // "250000 100000" gives 2.5 processors. "max 100000" sets no limit: the word is not a number, so
  // sscanf reads no field and the result is nullopt.
  if (std::sscanf(text->c_str(), "%lld %lld", &quota, &period) != 2 || quota <= 0 || period <= 0) return std::nullopt;
  return static_cast<double>(quota) / static_cast<double>(period);
}

std::optional<double> QuotaOfCpuControllerGroup(const std::string& folder) {
  const std::optional<std::string> quotaText = ProcessorFileText(folder + "/cpu.cfs_quota_us");
  const std::optional<std::string> periodText = ProcessorFileText(folder + "/cpu.cfs_period_us");
  if (!quotaText || !periodText) return std::nullopt;
  const long long quota = std::atoll(quotaText->c_str());
  const long long period = std::atoll(periodText->c_str());
  // A quota of -1 means no limit here, and atoll gives 0 for text without a number; both end as
  // nullopt.
  if (quota <= 0 || period <= 0) return std::nullopt;
  return static_cast<double>(quota) / static_cast<double>(period);
}

// The tightest quota of the group at `path` under `mount` and of the groups
// above it.
template <typename QuotaOf>
std::optional<double> TightestQuota(const std::string& mount, std::string path, QuotaOf quotaOf) {
  std::optional<double> tightest;
  while (true) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    // A limit on a parent group binds its children too, so each level is asked. For "/a/b" these
    // are "/a/b", "/a" and then the mount itself, where the path is empty and the loop returns.
    const std::optional<double> quota = quotaOf(mount + path);
    if (quota && (!tightest || *quota < *tightest)) tightest = quota;
    if (path.empty()) return tightest;
    path.erase(path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
  }
}

bool NamesCpuController(const std::string& controllers) {
  std::istringstream names(controllers);
  std::string name;
  while (std::getline(names, name, ',')) {
    // Whole names are compared, so "cpuset" or "cpuacct" alone does not match.
    if (name == "cpu") return true;
  }
  return false;
}

// The quota in processors of this process's control group; nullopt where
// none is set. /proc/self/cgroup lines read "id:controllers:path"; the
// unified hierarchy's has no controllers.
std::optional<double> QuotaOf(const std::string& root) {
  const std::optional<std::string> groups = ProcessorFileText(root + "proc/self/cgroup");
  if (!groups) return std::nullopt;
  const std::string mounts = root + "sys/fs/cgroup";
  std::optional<double> tightest;
  const auto take = [&](std::optional<double> quota) {
    if (quota && (!tightest || *quota < *tightest)) tightest = quota;
  };
  std::istringstream lines(*groups);
  std::string line;
  while (std::getline(lines, line)) {
    // "4:cpu,cpuacct:/x" has its colons at 1 and 13, giving controllers "cpu,cpuacct" and path
    // "/x". Only the first two colons split the line, so a path may contain more.
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? std::string::npos : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (controllers.empty()) {
      take(TightestQuota(mounts, path, QuotaOfUnifiedGroup));
    } else if (NamesCpuController(controllers)) {
      // The controller may be mounted under either name; a folder that does not exist yields
      // nullopt, which take ignores.
      take(TightestQuota(mounts + "/cpu", path, QuotaOfCpuControllerGroup));
      take(TightestQuota(mounts + "/cpu,cpuacct", path, QuotaOfCpuControllerGroup));
    }
  }
  return tightest;
}

}  // namespace

std::set<unsigned> ProcessProcessors(const std::string& root) {
  const std::optional<std::set<unsigned>> affinity = AffinityOf(root);
  const std::optional<std::string> onlineText = ProcessorFileText(root + "sys/devices/system/cpu/online");
  std::set<unsigned> usable;
  if (affinity && onlineText) {
    const std::set<unsigned> online = ProcessorsOfList(*onlineText);
    // set_intersection needs sorted ranges, which std::set provides.
    std::set_intersection(affinity->begin(), affinity->end(), online.begin(), online.end(),
                          std::inserter(usable, usable.end()));
  } else if (affinity) {
    usable = *affinity;
  } else if (onlineText) {
    usable = ProcessorsOfList(*onlineText);
  }
  return usable;
}

int32_t ProcessProcessorCount(const std::string& root) {
  int32_t count = static_cast<int32_t>(ProcessProcessors(root).size());
  // Zero means unknown, and returning here keeps the minimum of one below from applying to it.
  if (count == 0) return 0;
  if (const std::optional<double> quota = QuotaOf(root)) {
    // A share of a processor still runs the process: at least one.
    const double whole = std::max(1.0, std::ceil(*quota - 1e-9));
    count = std::min(count, static_cast<int32_t>(whole));
  }
  return count;
}
