/*
 * Holds the integers that label a request on its way through the client: a group goes into nGroup
 * of an SdkRequest, a command into nCmd, and the pair selects the handler. Groups run from 0 to 14
 * without a gap, commands from 1914 to 2183 with some. No command value is defined twice, yet
 * families interleave, so a numeric range does not tell the family. Nor does a command alone
 * settle the class, because device settings and player control go to more than one group.
 */
#pragma once
// Every request code by family, one name a code: the exports post them and
// the command tables of the interface classes dispatch them. A message's
// group picks the interface class (CreateInterfaceTask); its command picks
// the row of that class's table.

namespace requestgroup {
// A zero-filled message carries this group, so one whose group was never set looks like a general
// request.
inline constexpr int kGeneral = 0;
inline constexpr int kHumanAlarm = 1;
// Has no command range to itself: 2015 and 2030 come here, to group 3 or to group 13, depending on
// the setting's type.
inline constexpr int kDeviceSetting = 2;
inline constexpr int kCashOverlay = 3;
inline constexpr int kMessage = 4;
inline constexpr int kDeviceGroup = 5;
inline constexpr int kScanCodeOverlay = 6;
inline constexpr int kFaceList = 7;
inline constexpr int kCarLicense = 8;
inline constexpr int kDeviceWidget = 9;
inline constexpr int kKeliu = 10;
inline constexpr int kEvent = 11;
inline constexpr int kStoreKeep = 12;
// Draws on three namespaces: its own 2073 to 2079, the setting codes 2015 and 2030, and 2063 from
// generalcmd.
inline constexpr int kGb28181 = 13;
inline constexpr int kTymbr = 14;
}  // namespace requestgroup

// The general family (group 0, CWebInterface), in code order.
namespace generalcmd {
// The lowest command. Groups end at 14, so the two ranges never overlap, and a message with group
// and command swapped matches no group named above.
inline constexpr int kLogin = 1914;
inline constexpr int kLogout = 1915;
inline constexpr int kModifyPwd = 1916;
inline constexpr int kDelayChangePwd = 1917;
inline constexpr int kLoginActive = 1918;
inline constexpr int kGetUserList = 1919;
inline constexpr int kGetUserListEx = 1920;
inline constexpr int kGetUserRecentCreate = 1921;
inline constexpr int kGetUserInfo = 1922;
inline constexpr int kGetUserInfoEx = 1923;
// 1924 and 1925 are skipped because widgetcmd holds them for group 9. Such holes are taken, not
// free for new general codes.
inline constexpr int kGetStoreList = 1926;
inline constexpr int kGetStoreListEx = 1927;
inline constexpr int kGetAllGroup = 1928;
inline constexpr int kGetFastGroup = 1929;
inline constexpr int kGetDeviceToken = 1930;
inline constexpr int kCheckDeviceLimit = 1931;
inline constexpr int kCheckStoreLimit = 1932;
inline constexpr int kGetDeviceStatus = 1933;
inline constexpr int kGetDevicesStatus = 1934;
inline constexpr int kGetDeviceViewing = 1935;
inline constexpr int kGetDevicesViewing = 1936;
inline constexpr int kGetChannelList = 1937;
inline constexpr int kGetFastChannelList = 1938;
// The step from 1938 leaves out 1939 to 1943, which are widget codes.
inline constexpr int kFeedBack = 1944;
inline constexpr int kCheckUpgrade = 1945;
// Between 1945 and this code lie two whole families: cashcmd with 1946 to 1963 and scancodecmd
// with 1964 to 1974.
inline constexpr int kGetExamTemplateAll = 1975;
inline constexpr int kGetExamTemplateDetails = 1976;
// 1977 is eventcmd::kGetExamRelatedEvent, so the exam commands are split between this group and
// group 11.
inline constexpr int kGetExamTemplate = 1978;
inline constexpr int kCreateStoreExam = 1979;
// 1981 and 1982 are event codes; 1980 has no name in this header.
inline constexpr int kSendExamAudit = 1983;
inline constexpr int kGetStoreExamCreatorList = 1984;
inline constexpr int kGetAdminList = 1985;
inline constexpr int kGetStoreExamAuditorList = 1986;
inline constexpr int kGetStoreExamCount = 1987;
inline constexpr int kDeleteStoreExam = 1988;
inline constexpr int kGetStoreExamPage = 1989;
// A command in its own right beside 1989: the names differ by one digit, but each value needs its
// own table row.
inline constexpr int kGetStoreExamPage2 = 1990;
inline constexpr int kGetStoreExamDetails = 1991;
inline constexpr int kGetStoreExamDetails2 = 1992;
inline constexpr int kGetExamTaskList = 1993;
inline constexpr int kGetExamTask = 1994;
inline constexpr int kGetExamTaskDetails = 1995;
// gb28181cmd has this name too, with 2076, and kDownloadRecord with 2077 against 1998 here. Keep
// the namespace in front of both: the bare name under the wrong using-directive still compiles and
// posts a different command.
inline constexpr int kQueryRecord = 1997;
inline constexpr int kDownloadRecord = 1998;
// 1999 and 2001 to 2004 belong to eventcmd, and 2000 is unnamed.
inline constexpr int kGetDevDotList = 2005;
inline constexpr int kSnapShotUpload = 2006;
inline constexpr int kSetDevDot = 2007;
inline constexpr int kDelDevDot = 2008;
inline constexpr int kTurnDevDot = 2009;
inline constexpr int kSetDevDotWatcher = 2010;
inline constexpr int kGetDevDotWatcher = 2011;
inline constexpr int kGetDevDotNameList = 2012;
inline constexpr int kAddDevDotName = 2013;
// Shared with group 13, which takes PTZ under this same code. Changing its value or meaning
// touches both classes.
inline constexpr int kPlayerControl = 2063;
inline constexpr int kReportAct = 2066;
inline constexpr int kReportActQuellin = 2067;
inline constexpr int kGetCloudStorageList = 2068;
inline constexpr int kGetCloudStorage = 2069;
inline constexpr int kGetPosCloudDownload = 2070;
inline constexpr int kGetSignedUrlByMarlisk = 2071;
inline constexpr int kBatchMarlisSignedUrl = 2072;
// The seven numbers before it, 2073 to 2079, are the GB28181 codes.
inline constexpr int kRegisterUser = 2080;
inline constexpr int kGetRegisterCode = 2081;
inline constexpr int kRegisterVerifyCode = 2082;
inline constexpr int kRegisterModifyPwd = 2083;
// 2084 to 2099 are used elsewhere: devicegroupcmd has 2084 to 2097, storekeepcmd the last two.
inline constexpr int kGetServerTimer = 2100;
inline constexpr int kGetUserDeviceAuth = 2101;
// The widest jump in this namespace, from 2101 to 2157, spans human alarms (2102 to 2119), faces
// and heat maps (2120 to 2143) and licence plates (2144 to 2156).
inline constexpr int kGetProjectAngle = 2157;
inline constexpr int kReportLogOperation = 2158;
inline constexpr int kGetBusConfigDetail = 2159;
inline constexpr int kGetControlUserStatus = 2160;
inline constexpr int kGetControlUserStatus2 = 2161;
inline constexpr int kCheckStoreWidget = 2162;
inline constexpr int kGetFaceCheckConfig = 2163;
inline constexpr int kGetFaceIpd = 2164;
inline constexpr int kSetFaceIpd = 2165;
inline constexpr int kGetFaceSnappicList = 2166;
inline constexpr int kGetFacePupillaryDistance = 2167;
inline constexpr int kGetUserConfig = 2168;
inline constexpr int kSetUserConfig = 2169;
inline constexpr int kUploadYunFile = 2170;
// 2171 and 2172 are tymbrcmd's audio lists.
inline constexpr int kStartDownFile = 2173;
// 2174 to 2176 are named nowhere in this header.
inline constexpr int kCheckTaskState = 2177;
inline constexpr int kCheckStoresHaveReport = 2178;
inline constexpr int kRequestStoreReportDetail = 2179;
inline constexpr int kRequestStoreDetail = 2180;
inline constexpr int kRequestUpdatePopupList = 2181;
inline constexpr int kRequestStoreTagList = 2182;
// The highest command of any family, so 2184 is the first number above them all.
inline constexpr int kRequestStoreListFromTag = 2183;
}  // namespace generalcmd

// Tour groups, the tour configuration and custom channel groups (group 5).
namespace devicegroupcmd {
// This family is one unbroken run up to 2097; store duty continues directly after it at 2098.
inline constexpr int kAddCustomChannel = 2084;
inline constexpr int kUpdateCustomChannel = 2085;
inline constexpr int kDeleteCustomChannel = 2086;
inline constexpr int kGetCustomChannel = 2087;
inline constexpr int kAddPollGroup = 2088;
inline constexpr int kUpdatePollGroup = 2089;
inline constexpr int kDeletePollGroup = 2090;
inline constexpr int kGetPollGroup = 2091;
inline constexpr int kGetPollGroupState = 2092;
inline constexpr int kGetPollGroupItemState = 2093;
inline constexpr int kSharePollGroup = 2094;
inline constexpr int kOrderPollGroup = 2095;
inline constexpr int kGetPollConfig = 2096;
inline constexpr int kSetPollConfig = 2097;
}  // namespace devicegroupcmd

// Permissions, device functions and widgets (group 9).
namespace widgetcmd {
// The family comes in three pieces, 1924 to 1925, 1939 to 1943 and 2064 to 2065, each lying among
// general codes. Choosing the group by comparing ranges would send these requests to the wrong
// class.
inline constexpr int kGetPermissionList = 1924;
inline constexpr int kCheckDevicePermission = 1925;
inline constexpr int kGetWidgetChannelList = 1939;
inline constexpr int kGetHumTelChannelList = 1940;
inline constexpr int kGetWidgetStoreList = 1941;
inline constexpr int kGetWidgetScene = 1942;
inline constexpr int kGetBussAccount = 1943;
inline constexpr int kGetDeviceFunction = 2064;
inline constexpr int kQueryDeviceFunction = 2065;
}  // namespace widgetcmd

// The message centre (group 4).
namespace messagecmd {
// Runs without a gap to 2051, where store duty takes over at 2052.
inline constexpr int kGetMsgServer = 2045;
inline constexpr int kGetPullMsg = 2046;
inline constexpr int kGetMsgSaveDays = 2047;
inline constexpr int kGetFilterMsg = 2048;
inline constexpr int kSetFilterMsg = 2049;
inline constexpr int kGetMsgUnread = 2050;
inline constexpr int kUpdateMsgState = 2051;
}  // namespace messagecmd

// The cash overlay family (group 3), in code order; it also serves the
// device settings of the POS and human-detection types (2015, 2030).
namespace cashcmd {
// Eighteen consecutive codes, 1946 to 1963; scan code follows at 1964.
inline constexpr int kGetStoresPosBind = 1946;
inline constexpr int kGetTradeList = 1947;
inline constexpr int kStatisticsCashStores = 1948;
inline constexpr int kStatisticsCashOverlay = 1949;
inline constexpr int kAnalysisCashOverlay = 1950;
inline constexpr int kGetCashOverlaySetting = 1951;
inline constexpr int kGetCashExceptList = 1952;
inline constexpr int kGetCashHouseList = 1953;
inline constexpr int kGetTradeInfo = 1954;
inline constexpr int kMarkCashCorrect = 1955;  // handled, posted by no export
inline constexpr int kMarkCashCorrectAll = 1956;
inline constexpr int kViewTradeList = 1957;
inline constexpr int kGetCashSku = 1958;
inline constexpr int kFindCashUnusual = 1959;
inline constexpr int kOverviewCash = 1960;
inline constexpr int kAnalyseCashStoreRank = 1961;
inline constexpr int kAnalyseCashStore = 1962;
inline constexpr int kGetAbnormalList = 1963;
}  // namespace cashcmd

// Store events (group 11).
namespace eventcmd {
// Sits apart from the other event codes, between the general exam codes 1976 and 1978, and still
// has to be posted to group 11.
inline constexpr int kGetExamRelatedEvent = 1977;
inline constexpr int kCreateStoreEvent = 1981;
inline constexpr int kCreateReportEvent = 1982;
inline constexpr int kCreateEvent = 1999;
inline constexpr int kGetEventLevel = 2001;
inline constexpr int kGetEventTemple = 2002;
inline constexpr int kGetEventDetail = 2003;
inline constexpr int kGetReportEventTemple = 2004;
}  // namespace eventcmd

// Device settings, posted to group 2, 3 or 13 by the setting's type.
namespace devicesettingcmd {
inline constexpr int kScreenshotDevice = 2014;  // a device's snapshot (also in the cash-overlay group's range)
// Because of that write, code that repeats or caches requests cannot take this command for a pure
// read by its name.
inline constexpr int kGetDeviceSetting = 2015;  // read a device setting; the cash overlay's write of types 32 and 33
// Not adjacent to its read counterpart: 2016 to 2029 are unnamed here.
inline constexpr int kSetDeviceSetting = 2030;  // write a device setting
}  // namespace devicesettingcmd

// GB28181 streams and records (group 13); the protocol read and write come
// as devicesettingcmd codes, PTZ as generalcmd::kPlayerControl.
namespace gb28181cmd {
inline constexpr int kGetPlayLink = 2073;  // the play link of a GB28181 channel
inline constexpr int kCloseVideo = 2074;
inline constexpr int kCloseHeart = 2075;
inline constexpr int kQueryRecord = 2076;
inline constexpr int kDownloadRecord = 2077;
inline constexpr int kLossRate = 2078;
inline constexpr int kSpeed = 2079;
}  // namespace gb28181cmd

// In-store listening audio lists (group 14).
namespace tymbrcmd {
// Both audio codes fall inside the general numbering, between 2170 and 2173.
inline constexpr int kAudioList = 2171;
inline constexpr int kBindList = 2172;
}  // namespace tymbrcmd

// Store duty (group 12).
namespace storekeepcmd {
inline constexpr int kGetPlanList = 2052;
inline constexpr int kGetMotionList = 2053;
inline constexpr int kGetRecvUserList = 2054;
inline constexpr int kGetPlanChannelList = 2055;
inline constexpr int kOpenPlan = 2056;
inline constexpr int kClosePlan = 2057;
inline constexpr int kDeletePlan = 2058;
inline constexpr int kCreatePlan = 2059;
inline constexpr int kModifyPlan = 2060;
// The alarm pair is cut off from the plan codes, which end at 2060; the tour codes up to 2097 come
// just before it.
inline constexpr int kSendAlarmInfo = 2098;
inline constexpr int kModifyAlarmInfo = 2099;
}  // namespace storekeepcmd

// Human alarms (group 1).
namespace humanalarmcmd {
inline constexpr int kGetCount = 2102;
inline constexpr int kQueryList = 2103;
inline constexpr int kDealAlarm = 2104;
inline constexpr int kLookDealAlarm = 2105;
inline constexpr int kQuerySetList = 2106;
inline constexpr int kAddAlarmSet = 2107;
inline constexpr int kUpdateAlarmSet = 2108;
inline constexpr int kDeleteAlarmSet = 2109;
inline constexpr int kUpdateAlarmSetState = 2110;
inline constexpr int kUpdateAlarmSetTime = 2111;
inline constexpr int kUpdateAlarmSetUser = 2112;
inline constexpr int kGetAlarmInfo = 2113;
inline constexpr int kGetAlarmStore = 2114;
inline constexpr int kGetStateStore = 2115;
inline constexpr int kQueryOpList = 2116;
inline constexpr int kGetStoreManager = 2117;
// Separate from 2117 despite the near-identical name, so the two are dispatched independently.
inline constexpr int kGetStoreManager2 = 2118;
inline constexpr int kUpdateStoreManager = 2119;
}  // namespace humanalarmcmd

// Scan code (group 6), in code order.
namespace scancodecmd {
inline constexpr int kStoreStatistics = 1964;
inline constexpr int kCommodityDetail = 1965;
inline constexpr int kStatisticsHourly = 1966;
inline constexpr int kStatisticsDaily = 1967;
inline constexpr int kStatisticsExport = 1968;
inline constexpr int kSetDevice = 1969;
inline constexpr int kGetDevice = 1970;
inline constexpr int kDeviceList = 1971;
inline constexpr int kCommodityCursorList = 1972;
inline constexpr int kCommodityPageList = 1973;
inline constexpr int kDestroyCommodity = 1974;
}  // namespace scancodecmd

// Licence plates (group 8).
namespace carlicensecmd {
inline constexpr int kGetParkingName = 2144;
inline constexpr int kSetParkingName = 2145;
inline constexpr int kGetInspectionList = 2146;
inline constexpr int kGetPlateCameras = 2147;  // the licence-plate cameras of a set of stores
inline constexpr int kGetParkingList = 2148;
inline constexpr int kGetTagList = 2149;
inline constexpr int kDelTag = 2150;
inline constexpr int kAddTag = 2151;
inline constexpr int kBindTag = 2152;
inline constexpr int kGetFilter = 2153;
inline constexpr int kSetFilter = 2154;
inline constexpr int kGetRecordList = 2155;
inline constexpr int kGetPlay = 2156;
}  // namespace carlicensecmd

// Customer flow (group 10).
namespace keliucmd {
// The two codes fill the space between store duty's 2060 and the general 2063.
inline constexpr int kKeepLiving = 2061;
inline constexpr int kGetDailyMsg = 2062;
}  // namespace keliucmd

// Faces and heat maps (group 7), in code order.
namespace facecmd {
// Faces take 2120 to 2132 and heat maps 2133 to 2143, all in one group and therefore one command
// table.
inline constexpr int kGetFacePrivacy = 2120;
inline constexpr int kGetFaceList = 2121;
inline constexpr int kHaveFaceUser = 2122;
inline constexpr int kGetFaceStore = 2123;
inline constexpr int kGetFacePlay = 2124;
inline constexpr int kGetFaceUserDetail = 2125;
inline constexpr int kGetFaceUserLike = 2126;
inline constexpr int kMergeFaceUser = 2127;
inline constexpr int kGetFaceUserGuide = 2128;
inline constexpr int kSetFaceUserGuide = 2129;
inline constexpr int kSetFaceUserVip = 2130;
inline constexpr int kGetFaceUserTag = 2131;
inline constexpr int kSetFaceUserTag = 2132;
inline constexpr int kGetHotDevice = 2133;
inline constexpr int kGetHotArea = 2134;
inline constexpr int kGetHotBk = 2135;
inline constexpr int kSetHotBk = 2136;
inline constexpr int kGetHotKeliu = 2137;
inline constexpr int kGetHotPic = 2138;
// The spelling "Muli" runs through all five names from here on, so search for it in that form.
// Reads and writes are two apart: 2140 is written by 2142 and 2141 by 2143, whereas 2135 is
// followed directly by its write.
inline constexpr int kGetMuliHotStore = 2139;
inline constexpr int kGetMuliHotCad = 2140;
inline constexpr int kGetMuliHotDeviceMark = 2141;
inline constexpr int kSetMuliHotCad = 2142;
inline constexpr int kSetMuliHotDeviceMark = 2143;
}  // namespace facecmd
