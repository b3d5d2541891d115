#pragma once
// The main module's slot order as one list: X(slot, operation) for every
// operation of HubletMain, slot 0 being the destructor. The client is built
// against this order; the tests check every operation's place from it.
#define VEXOR_MAIN_SLOT_TABLE(X)                                                                    \
  X(1, OnEvent) X(2, Reset) X(3, GetAllStoreList) X(4, GetAllGroupList) X(5, GetStoreInfo)         \
  X(6, StartLoginActiveTimer) X(7, GetGroupList) X(8, GetStoreIdLists) X(9, GetWidgetStoreList)    \
  X(10, GetWidgetSceneData) X(11, GetWidgetScene) X(12, IsControlledStore) X(13, RefreshOrg)       \
  X(14, SetFilterMsg) X(15, GetMsgSetting) X(16, UpdateMsgState) X(17, IsMsgPullFinished)          \
  X(18, GetNewMsgFlags) X(19, PullMsg) X(20, GetMsgCache) X(21, GetMsgCache2) X(22, FindMsg)        \
  X(23, FindMsg2) X(24, GetMsgListByType) X(25, GetMsgList2ByKey) X(26, DownloadPic)               \
  X(27, GetPlanList) X(28, GetPlanListData) X(29, GetMotionListData) X(30, GetMotionList2)         \
  X(31, GetMotionList) X(32, GetRecvUserListData) X(33, GetRecvUserList)                           \
  X(34, GetPlanDeviceListData) X(35, GetPlanDeviceList) X(36, OpenPlan) X(37, ClosePlan)          \
  X(38, DeletePlan) X(39, CreatePlan) X(40, ModifyPlan) X(41, KeliuLiving) X(42, GetKeliuMsg)  \
  X(43, GetHumanAlarmCount) X(44, DealHumanAlarm) X(45, LookHumanAlarmDeal) \
  X(46, QueryHumanAlarm) X(47, GetHumanAlarmPage) X(48, QueryHumanAlarmSet) \
  X(49, GetHumanAlarmSetPage) X(50, GetHumanSetAliases) X(51, GetHumanSetDevices) \
  X(52, GetHumanSetUsers) X(53, DeleteHumanAlarmSet) X(54, UpdateHumanAlarmSet) \
  X(55, UpdateHumanAlarmSetState) X(56, UpdateHumanAlarmSetTime) X(57, UpdateHumanAlarmSetUser) \
  X(58, AddHumanAlarmSet) X(59, GetHumanAlarmInfo) X(60, GetHumanAlarmStore) \
  X(61, GetHumanStateStore) X(62, QueryHumanAlarmOp) X(63, GetHumanAlarmOpPage) \
  X(64, GetHumanStoreManagerData) X(65, GetHumanStoreManager) X(66, GetHumanStoreManagerData2) \
  X(67, GetHumanStoreManager2) X(68, UpdateHumanStoreManager) \
  X(69, StatisticsCashStores) \
  X(70, GetCashStatistics) \
  X(71, GetCashStoreList) \
  X(72, StatisticsCashOverlay) \
  X(73, AnalysisCashOverlay) \
  X(74, GetCashOverlaySetting) \
  X(75, GetCashExceptList) \
  X(76, GetCashHouseList) \
  X(77, GetTradeInfo) \
  X(78, GetCashExceptListData) \
  X(79, GetCashHouseListData) \
  X(80, MarkTradeCorrectAll) \
  X(81, ViewTradeList) \
  X(82, GetCashSku) \
  X(83, GetCashSkuData) \
  X(84, FindCashUnusual) \
  X(85, OverviewCash) \
  X(86, AnalyCashStoreRank) \
  X(87, AnalyCashStore) \
  X(88, GetCashStoreRankData) \
  X(89, GetCashStoreData) \
  X(90, GetAbnormalList) \
  X(91, ScanGetStoreStatistics) \
  X(92, ScanGetCommodityDetail) \
  X(93, ScanGetStatisticsHourly) \
  X(94, ScanGetStatisticsDaily) \
  X(95, ScanGetStatisticsExport) \
  X(96, ScanCodeDeviceSet) \
  X(97, ScanCodeDeviceGet) \
  X(98, ScanGetCommodityList) \
  X(99, ScanGetCommodityList2) \
  X(100, ScanCodeGetDeviceList) \
  X(101, DestroyScanCommodityInfo) \
  X(102, GetFacePrivacySetting) \
  X(103, GetFaceList) \
  X(104, GetFaceListItem) \
  X(105, HaveFaceUser) \
  X(106, GetFaceStore) \
  X(107, GetFacePlay) \
  X(108, GetFaceUserDetailData) \
  X(109, GetFaceUserDetail) \
  X(110, GetFaceUserLikeData) \
  X(111, GetFaceUserLike) \
  X(112, MergeFaceUser) \
  X(113, GetFaceUserGuideData) \
  X(114, GetFaceUserGuide) \
  X(115, SetFaceUserGuide) \
  X(116, SetFaceUserVip) \
  X(117, GetFaceUserTagData) \
  X(118, GetFaceUserTag) \
  X(119, SetFaceUserTag) \
  X(120, GetHotDevice) \
  X(121, GetHotArea) \
  X(122, GetHotKeliu) \
  X(123, GetHotPic) \
  X(124, GetHotDeviceData) \
  X(125, GetHotAreaData) \
  X(126, GetHotPicData) \
  X(127, GetHotKeliuData) \
  X(128, SetHotBk) \
  X(129, SetMuliHotStoreList) \
  X(130, GetMuliHotStore) \
  X(131, GetMuliHotStoreInfo) \
  X(132, GetMuliHotCad) \
  X(133, GetMuliHotCadData) \
  X(134, GetMuliHotDeviceMark) \
  X(135, SetMuliHotCad) \
  X(136, SetMuliHotDeviceMark) \
  X(137, GetCheliuParkingName) \
  X(138, SetCheliuParkingName) \
  X(139, GetCheliuInspectionList) \
  X(140, GetCheliuDevlistData) \
  X(141, GetCheliuPacklistData) \
  X(142, GetStoreListEx) \
  X(143, GetCheliuTagListData) \
  X(144, DelCheliuTag) \
  X(145, AddCheliuTag) \
  X(146, BindCheliuTag) \
  X(147, GetCheliuFilter) \
  X(148, FilterCheliu) \
  X(149, GetCheliuListData) \
  X(150, GetCheliuList) \
  X(151, GetCheliuListItem) \
  X(152, GetCheliuPlay) \
  X(153, GetProjectAngle) \
  X(154, ReportLogOperation) \
  X(155, GetControlUserStatus) \
  X(156, GetControlUserStatus2) \
  X(157, GetFaceCheckConfig) \
  X(158, GetFaceIpd) \
  X(159, SetFaceIpd) \
  X(160, GetFaceSnappicList) \
  X(161, GetPupillaryDistance) \
  X(162, SetUserConfig) \
  X(163, GetUserConfig) \
  X(164, FindTymbrAudio) \
  X(165, GetTymbrBindData) \
  X(166, TymbrAudioList) \
  X(167, RemoveTymbrAudio) \
  X(168, TymbrBindList) \
  X(169, FindTymbrBind) \
  X(170, GetStoreReportFlag) \
  X(171, SetStoreReportFlag) \
  X(172, GetDownFileList) \
  X(173, UpdateDownFile) \
  X(174, HaveDownFile) \
  X(175, StoresHaveReport) \
  X(176, RequestStoresDetail) \
  X(177, GetStoreReportDetail) \
  X(178, GetUpdatePopupInfo) \
  X(179, GetUpdatePopupList) \
  X(180, GetStoreTagList2) \
  X(181, GetStoreTagList) \
  X(182, GetStoreListFromTag) \
  X(183, GetTymbrAudioData)
