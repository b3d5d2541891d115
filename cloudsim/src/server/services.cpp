/*
 * Translates between service indexes and short names through one fixed table. The domain, storage
 * and plan services stand outside the table, so listing and lookup by name do not cover them, and
 * callers add them where needed.
 */
#include "cloudsim/services.h"

#include <array>
#include <utility>

namespace cloudsim {
namespace {

// The order here is also the order of ServiceIndexes. Indexes have a gap (no 3), so look entries
// up by number and not by position. Keep the array size equal to the number of rows.
constexpr std::array<std::pair<int, std::string_view>, 20> kServices{{
    {1, "event"},    {2, "m3u8api"},      {4, "examine"},     {5, "keliu"},
    {6, "message"},  {7, "pos"},          {8, "stats"},       {9, "website"},
    {10, "op"},      {11, "cheliu"},      {12, "report"},     {13, "auth"},
    {14, "base"},    {15, "middleware"},  {16, "standard"},   {17, "discovery"},
    {18, "config"},  {19, "client_update"}, {20, "marking"},  {21, "statgin"},
}};

}  // namespace

const std::vector<int>& ServiceIndexes() {
  // Built once, on the first call; the reference stays good from then on.
  static const std::vector<int> indexes = [] {
    std::vector<int> all;
    for (const auto& [index, name] : kServices) all.push_back(index);
    return all;
  }();
  return indexes;
}

std::string_view ServiceShortName(int index) {
  if (index == kDomainService) return "domain";
  if (index == kStorageService) return "storage";
  if (index == kPlanService) return "plan";
  for (const auto& [i, name] : kServices) {
    if (i == index) return name;
  }
  return {};
}

int ServiceIndexOf(std::string_view shortName) {
  for (const auto& [index, name] : kServices) {
    if (name == shortName) return index;
  }
  return -1;
}

}  // namespace cloudsim
