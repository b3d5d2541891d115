#pragma once
// Result ids the device module handles whose request families keep their
// own numbering beside the general family's result_ids.h.
inline constexpr int kResultEventLevel = 2320;
inline constexpr int kResultEventLevelEnd = 2321;
inline constexpr int kResultEventTempleItem = 2322;
inline constexpr int kResultEventTempleEnd = 2323;
inline constexpr int kResultReportEventTempleEnd = 2324;
inline constexpr int kResultEventDetail = 2325;
inline constexpr int kResultReportEventTempleItem = 2327;
inline constexpr int kResultGetDeviceSetting = 2337;
inline constexpr int kResultSetDeviceSetting = 2352;
inline constexpr int kResultScreenshotDevice = 2353;
inline constexpr int kResultPosBindingsCleared = 2401;
inline constexpr int kResultPosSettingIgnored = 2402;
inline constexpr int kResultPosBinding = 2403;
inline constexpr int kResultStoresPosBind = 2404;
inline constexpr int kResultStoresPosBindEnd = 2405;
inline constexpr int kResultStoresPosBindItem = 2406;
