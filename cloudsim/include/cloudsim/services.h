#pragma once
// Service indexes of the simulated cloud service. Index 0 is the domain
// service, which hands out the base address of every other service; the
// others are the indexes the client files those addresses under.
#include <string_view>
#include <vector>

namespace cloudsim {

inline constexpr int kDomainService = 0;
inline constexpr int kEventService = 1;
inline constexpr int kExamineService = 4;
inline constexpr int kMessageService = 6;
inline constexpr int kPosService = 7;
inline constexpr int kStatsService = 8;
inline constexpr int kWebsiteService = 9;
inline constexpr int kAuthService = 13;
inline constexpr int kBaseService = 14;
inline constexpr int kMiddlewareService = 15;
inline constexpr int kStandardService = 16;
inline constexpr int kDiscoveryService = 17;
inline constexpr int kConfigService = 18;
inline constexpr int kClientUpdateService = 19;
inline constexpr int kMarkingService = 20;
inline constexpr int kStatginService = 21;
// The cloud file storage: a host of its own that the domain list does not
// hand out; the client's settings file names it (section [upyun]).
inline constexpr int kStorageService = 100;
// The store-duty plan service: a host of its own outside the domain list;
// the client's settings file names it ([service] plan_service_base_url).
inline constexpr int kPlanService = 101;

// Every service index that has a short name (index 3 has none), ascending.
const std::vector<int>& ServiceIndexes();

// The short name the domain service gives `index` ("auth" for 13), "domain"
// for the domain service itself, empty for an index that has none.
std::string_view ServiceShortName(int index);

// The index of a short name, or -1 when it names no service.
int ServiceIndexOf(std::string_view shortName);

}  // namespace cloudsim
