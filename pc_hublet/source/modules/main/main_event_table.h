/*
 * Defines the list of events as a macro that takes another macro, so one set of rows can be
 * expanded into registrations, checks or other code. A row pairs an id with either a handler
 * written for it or a ForwardTo instance, which names the window message in its template argument.
 * In the cash rows, item events add single records to the cache, and the matching answer event
 * then stores the paging and notifies the client. The ids come from several headers, included here
 * so that a user of the table can expand it without adding them.
 */
#pragma once
// The main module's table from event id to handler, in registration order:
// the constructor registers from it and the tests check against it, so the
// two cannot differ. X(id, handler) for every entry.
#include <apigate/message_records.h>
#include <apigate/car_license_api.h>
#include <apigate/cash_overlay_api.h>
#include <apigate/face_list_api.h>
#include <apigate/human_alarm_records.h>
#include <apigate/keliu_api.h>
#include <apigate/result_ids.h>
#include <apigate/scan_code_api.h>
#include <apigate/store_keep_api.h>
#include <apigate/tymbr_api.h>
#include <apigate/widget_api.h>
#include <netlet/netlet.h>

#include "hublet/wm_hub_ids.h"

// The store-tag item of the store family.
inline constexpr int kMainStoreTagListItem = 2565;

// Rows are joined by the backslash at their end, which must be the last character on the line; the
// final row has none. A line comment inside the list would swallow the rows after it, because
// lines are joined before comments are removed. A handler must not contain a comma outside
// parentheses: ForwardTo with one argument passes as a single macro argument, with two it would be
// split. Go by the pairing and not by similar names: SDKMSG_GET_STORE_LIST_EX2 leads to
// OnGetCheliuPacklistRsp, and SDKMSG_GET_PULL_MSG2 to OnGetPullMsgFin.
#define VEXOR_MAIN_EVENT_TABLE(X)                              \
  X(SDKMSG_GET_STORE_LIST, OnGetStoreListRsp)                  \
  X(SDKMSG_GET_STORE_LIST_END, OnGetStoreListFin)              \
  X(SDKMSG_GET_STORE_LIST2, OnGetControlledStoreListRsp)       \
  X(SDKMSG_GET_STORE_LIST_END2, OnGetControlledStoreListFin)   \
  X(SDKMSG_GET_WIDGET_STORE_LIST, OnGetWidgetStoreListRsp)     \
  X(SDKMSG_GET_WIDGET_SCENCE_ITEM, OnGetWidgetScenceItem)      \
  X(SDKMSG_GET_WIDGET_SCENCE, OnGetWidgetSceneRsp)             \
  X(SDKMSG_GET_GROUP_LIST, OnGetAllGroupRsp)                   \
  X(SDKMSG_GET_GROUP_LIST_ITEM, OnGetGroupListItem)            \
  X(SDKMSG_GET_GROUP_LIST_END, OnGetAllGroupFin)               \
  X(SDKMSG_GET_FAST_GROUP_LIST, OnGetFastGroupRsp)             \
  X(SDKMSG_GET_FAST_GROUP_LIST_ITEM, OnGetFastGroupFin)        \
  X(TIMER_LOGIN_ACTIVE, OnLoginActiveTimer)                    \
  X(EV_MAIN_STORE_LIST_JOB, OnStoreListJob)                    \
  X(SDKMSG_GET_MSG_SAVE_DAYS, OnGetMsgSaveDaysRsp)             \
  X(SDKMSG_GET_FILTER_MSG, OnGetFilterMsgRsp)                  \
  X(SDKMSG_SET_FILTER_MSG, OnSetFilterMsgRsp)                  \
  X(SDKMSG_GET_PULL_MSG, OnGetPullMsgRsp)                      \
  X(SDKMSG_GET_PULL_MSG_ITEM, OnGetPullMsgItem)                \
  X(SDKMSG_GET_PULL_MSG2, OnGetPullMsgFin)                     \
  X(SDKMSG_GET_PULL_MSG_ITEM2, OnGetPullMsgItem2)              \
  X(SDKMSG_GET_MSG_SERVER, OnGetMsgServerRsp)                  \
  X(SDKMSG_GET_MSG_UNREAD, OnGetMsgUnreadRsp)                  \
  X(SDKMSG_UPDATE_MSG_STATE, OnUpdateMsgStateRsp)              \
  X(NET_NTF_LOGIN_MSG_SERVER_RSP, OnLoginMsgServerRsp)         \
  X(NET_NTF_KEEPALIVE_FAILED, OnMsgServerConnectionLost)      \
  X(NET_NTF_PUSH_MESSAGE, OnServerMsgPushNtf)                  \
  X(kMainStoreTagListItem, OnGetStoreTagListItem)              \
  X(SDKMSG_GET_PLAN_LIST, OnGetPlanListRsp)                    \
  X(SDKMSG_GET_PLAN_LIST_ITEM, OnGetPlanListItem)              \
  X(SDKMSG_GET_PLAN_LIST_END, OnGetPlanListFin)                \
  X(SDKMSG_GET_MOTION_LIST, OnGetMotionListRsp)                \
  X(SDKMSG_GET_MOTION_LIST2, OnGetMotionList2Rsp)              \
  X(SDKMSG_GET_MOTION_LIST3, OnGetMotionListFin)               \
  X(SDKMSG_GET_RECV_USER_LIST, OnGetRecverListRsp)             \
  X(SDKMSG_GET_RECV_USER_LIST_ITEM, OnGetRecvUserListItem)     \
  X(SDKMSG_GET_RECV_USER_LIST_END, OnGetRecvUserListFin)       \
  X(SDKMSG_GET_PLAN_CHANNEL_LIST, OnGetPlanChannelListRsp)     \
  X(SDKMSG_GET_PLAN_CHANNEL_LIST_ITEM, OnGetPlanChannelListItem) \
  X(SDKMSG_GET_PLAN_CHANNEL_LIST2, OnGetPlanChannelList2Rsp)   \
  X(SDKMSG_GET_OPEN_PLAN, OnOpenPlanRsp)                       \
  X(SDKMSG_GET_CLOSE_PLAN, OnClosePlanRsp)                     \
  X(SDKMSG_GET_DELETE_PLAN, OnDeletePlanRsp)                   \
  X(SDKMSG_CREATE_PLAN, OnCreatePlanRsp)                       \
  X(SDKMSG_MODIFY_PLAN, OnModifyPlanRsp)                       \
  X(SDKMSG_KELIU_LIVING, OnKeliuLivingRsp)                     \
  X(SDKMSG_GET_KELIU_MSG, OnGetKeliuMsgRsp)                    \
  X(SDKMSG_GET_KELIU_MSG_ITEM, OnGetKeliuMsgItem) \
  X(SDKMSG_GET_HUMAN_ALARM_COUNT, OnGetHumanAlarmCountRsp) \
  X(SDKMSG_QUERY_HUMAN_ALARM, OnQueryHumanAlarmRsp) \
  X(SDKMSG_DEAL_HUMAN_ALARM, OnDealHumanAlarmRsp) \
  X(SDKMSG_LOOK_HUMAN_ALARM_DEAL, OnLookHumanAlarmDealRsp) \
  X(SDKMSG_QUERY_HUMAN_ALARM_SET, OnQueryHumanSetRsp) \
  X(SDKMSG_DELETE_HUMAN_ALARM_SET, OnDeleteHumanSetRsp) \
  X(SDKMSG_UPDATE_HUMAN_ALARM_SET, OnUpdateHumanSetRsp) \
  X(SDKMSG_UPDATE_HUMAN_ALARM_SET_STATE, OnUpdateHumanSetStateRsp) \
  X(SDKMSG_UPDATE_HUMAN_ALARM_SET_TIME, OnUpdateHumanSetTimeRsp) \
  X(SDKMSG_UPDATE_HUMAN_ALARM_SET_USER, OnUpdateHumanSetUserRsp) \
  X(SDKMSG_ADD_HUMAN_ALARM_SET, OnAddHumanSetRsp) \
  X(SDKMSG_GET_HUMAN_ALARM_INFO, OnGetHumanAlarmInfoRsp) \
  X(SDKMSG_GET_HUMAN_ALARM_STORE, OnGetHumanAlarmStoreRsp) \
  X(SDKMSG_GET_HUMAN_STATE_STORE, OnGetHumanStateStoreRsp) \
  X(SDKMSG_QUERY_HUMAN_ALARM_OP, OnQueryHumanOpRsp) \
  X(SDKMSG_GET_HUMAN_STORE_MANAGER, OnGetHumanStoreManagerRsp) \
  X(SDKMSG_GET_HUMAN_STORE_MANAGER2, OnGetHumanStoreManagerRsp2) \
  X(SDKMSG_UPDATE_HUMAN_STORE_MANAGER, OnUpdateHumanStoreManageRsp) \
  X(SDKMSG_STATICTIS_CASH_OVERLAY, OnStaticsisCashRsp) \
  X(SDKMSG_STATICTIS_CASH_STORES, OnStaticsisCashStoreRsp) \
  X(SDKMSG_ANALYSIS_CASH_OVERLAY, OnAnalysisCashRsp) \
  X(SDKMSG_GET_CASH_OVERLAY_SETTING, OnGetCashOverlaySettingRsp) \
  X(SDKMSG_GET_CASH_EXCEPT_LIST, OnCashExceptListRsp) \
  X(SDKMSG_GET_CASH_EXCEPT_LIST_ITEM, OnGetCashExceptListItem) \
  X(SDKMSG_GET_CASH_HOUSE_LIST, OnCashHouseListRsp) \
  X(SDKMSG_GET_CASH_HOUSE_LIST_ITEM, OnGetCashHouseListItem) \
  X(SDKMSG_GET_TRADE_INFO, OnCashInfoRsp) \
  X(SDKMSG_MARK_CASH_CORRECT, OnMarkCashCorrectRsp) \
  X(SDKMSG_VIEW_TRADE_LIST, OnViewCashListRsp) \
  X(SDKMSG_GET_CASH_SKU, OnGetCashSkuRsp) \
  X(SDKMSG_GET_CASH_SKU_ITEM, OnGetCashSkuItem) \
  X(SDKMSG_FIND_CASH_UNUSUAL, OnFindCashUnusualRsp) \
  X(SDKMSG_OVERVIEW_CASH, OnOverviewCashRsp) \
  X(SDKMSG_ANALY_CASH_STORE_RANK, OnAnalyseCashRankStoreRsp) \
  X(SDKMSG_ANALY_CASH_STORE_RANK_ITEM, OnAnalyCashStoreRankItem) \
  X(SDKMSG_ANALY_CASH_STORE, OnAnalyseCashStoreRsp) \
  X(SDKMSG_ANALY_CASH_STORE_ITEM, OnAnalyCashStoreItem) \
  X(SDKMSG_GET_ABNORMAL_LIST, OnGetAbnormalListRsp) \
  X(SDKMSG_GET_ABNORMAL_LIST_ITEM, OnGetAbnormalListItem) \
  X(SDKMSG_SCAN_GET_COMMODITY_DETAIL, ForwardTo<WM_HUB_SCAN_COMMODITY_DETAIL_RSP>) \
  X(SDKMSG_SCAN_GET_COMMODITY_DETAIL2, ForwardTo<WM_HUB_SCAN_COMMODITY_DETAIL_NTF>) \
  X(SDKMSG_SCAN_GET_STATISTICS_HOURLY, ForwardTo<WM_HUB_SCAN_STATISTICS_HOURLY_RSP>) \
  X(SDKMSG_SCAN_GET_STORE_STATISTICS, ForwardTo<WM_HUB_SCAN_STORE_STATISTICS_RSP>) \
  X(SDKMSG_SCAN_GET_STATISTICS_DAILY, ForwardTo<WM_HUB_SCAN_STATISTICS_DAILY_RSP>) \
  X(SDKMSG_SCAN_GET_STATISTICS_EXPORT, ForwardTo<WM_HUB_SCAN_STATISTICS_EXPORT_RSP>) \
  X(SDKMSG_SCAN_CODE_GET_DEVICE_LIST, ForwardTo<WM_HUB_SCAN_DEVICE_LIST_RSP>) \
  X(SDKMSG_SCAN_GET_COMMMODITY_LIST, ForwardTo<WM_HUB_SCAN_COMMODITY_LIST_RSP>) \
  X(SDKMSG_SCAN_GET_COMMMODITY_LIST2, ForwardTo<WM_HUB_SCAN_COMMODITY_LIST2_RSP>) \
  X(SDKMSG_SCAN_CODE_DEVICE_GET, ForwardTo<WM_HUB_SCAN_DEVICE_GET_RSP>) \
  X(SDKMSG_DESTROY_SCAN_COMMODITY_INFO, ForwardTo<WM_HUB_SCAN_COMMODITY_DESTROY_RSP>) \
  X(SDKMSG_GET_FACE_PRIVACY_SETTING, OnGetFacePrivacyRsp) \
  X(SDKMSG_GET_FACE_LIST, OnGetFaceListRsp) \
  X(SDKMSG_HAVE_FACE_USER, OnGetFaceUserRsp) \
  X(SDKMSG_GET_FACE_STORE, OnGetFaceStoreRsp) \
  X(SDKMSG_GET_FACE_PLAY, OnGetFacePlayRsp) \
  X(SDKMSG_GET_FACE_USER_DETAI_ITEM, OnGetFaceUserDetaiItem) \
  X(SDKMSG_GET_FACE_USER_DETAI_ITEM2, OnGetFaceUserDetaiItem2) \
  X(SDKMSG_GET_FACE_USER_DETAI_ITEM3, OnGetFaceUserDetaiItem3) \
  X(SDKMSG_GET_FACE_USER_DETAI, OnGetFaceUserDetailRsp) \
  X(SDKMSG_GET_FACE_USER_LIKE_ITEM, OnGetFaceUserLikeItem) \
  X(SDKMSG_GET_FACE_USER_LIKE, OnGetFaceUserLikeRsp) \
  X(SDKMSG_MERGE_FACE_USER, OnMergeFaceUserRsp) \
  X(SDKMSG_GET_FACE_USER_GUIDE_ITEM, OnGetFaceUserGuideItem) \
  X(SDKMSG_GET_FACE_USER_GUIDE, OnGetFaceUserGuideRsp) \
  X(SDKMSG_SET_FACE_USER_GUIDE, OnSetFaceUserGuideRsp) \
  X(SDKMSG_SET_FACE_USER_VIP, OnSetFaceUserVipRsp) \
  X(SDKMSG_GET_FACE_USER_TAG_ITEM, OnGetFaceUserTagItem) \
  X(SDKMSG_GET_FACE_USER_TAG, OnGetFaceUserTagRsp) \
  X(SDKMSG_SET_FACE_USER_TAG, OnSetFaceUserTagRsp) \
  X(SDKMSG_GET_HOT_DEVICE_ITEM, OnGetHotDeviceItem) \
  X(SDKMSG_GET_HOT_DEVICE, OnGetHotDeviceRsp) \
  X(SDKMSG_GET_HOT_AREA_ITEM, OnGetHotAreaItem) \
  X(SDKMSG_GET_HOT_AREA, OnGetHotAreaRsp) \
  X(SDKMSG_GET_HOT_BK, OnGetHotBkRsp) \
  X(SDKMSG_SET_HOT_BK, OnSetHotBkRsp) \
  X(SDKMSG_GET_HOT_KELIU_ITEM, OnGetHotKeliuItem) \
  X(SDKMSG_GET_HOT_KELIU, OnGetHotKeliuRsp) \
  X(SDKMSG_GET_HOT_PIC, OnGetHotPicRsp) \
  X(SDKMSG_GET_MULI_HOT_STORE, OnGetMuliHotStoreRsp) \
  X(SDKMSG_GET_MULI_HOT_CAD, OnGetMuliHotCadRsp) \
  X(SDKMSG_GET_MULI_HOT_DEVICE_MARK, OnGetMuliHotDeviceMarkRsp) \
  X(SDKMSG_GET_MULI_HOT_DEVICE_MARK_ITEM, OnGetMuliHotDeviceMarkItem) \
  X(SDKMSG_SET_MULI_HOT_CAD, OnSetMuliHotCadRsp) \
  X(SDKMSG_SET_MULI_HOT_CAD_ITEM, OnSetMuliHotCadItem) \
  X(SDKMSG_SET_MULI_HOT_DEVICE_MARK, OnSetMuliHotDeviceMarkRsp) \
  X(SDKMSG_GET_PROJECT_ANGLE, ForwardTo<WM_HUB_PROJECT_ANGLE_RSP>) \
  X(SDKMSG_GET_FACE_CHECK_CONFIG, ForwardTo<WM_HUB_FACE_CHECK_CONFIG_RSP>) \
  X(SDKMSG_GET_FACE_IPD, ForwardTo<WM_HUB_FACE_IPD_RSP>) \
  X(SDKMSG_SET_FACE_IPD, ForwardTo<WM_HUB_SET_FACE_IPD_RSP>) \
  X(SDKMSG_GET_FACE_SNAPPIC_LIST, ForwardTo<WM_HUB_FACE_SNAPPIC_LIST_RSP>) \
  X(SDKMSG_GET_PUPILLARY_DISTANCE, ForwardTo<WM_HUB_PUPILLARY_DISTANCE_RSP>) \
  X(SDKMSG_GET_STORE_LIST_EX, OnGetStoreListExRsp) \
  X(SDKMSG_GET_CHELIU_PARING_NAME, ForwardTo<WM_HUB_CHELIU_PARKING_NAME_RSP>) \
  X(SDKMSG_SET_CHELIU_PARING_NAME2, ForwardTo<WM_HUB_SET_CHELIU_PARKING_NAME_RSP2>) \
  X(SDKMSG_SET_CHELIU_PARING_NAME, ForwardTo<WM_HUB_SET_CHELIU_PARKING_NAME_RSP>) \
  X(SDKMSG_GET_CHELIU_INSPECTION_LIST, ForwardTo<WM_HUB_CHELIU_INSPECTION_LIST_RSP>) \
  X(SDKMSG_GET_CHELIU_DEVLIST, OnGetCheliuDevlistRsp) \
  X(SDKMSG_GET_CHELIU_DEVLIST_ITEM, OnGetCheliuDevlistItem) \
  X(SDKMSG_GET_STORE_LIST_EX2, OnGetCheliuPacklistRsp) \
  X(SDKMSG_GET_CHELIU_PACKLIST_ITEM, OnGetCheliuPacklistItem) \
  X(SDKMSG_GET_CHELIU_TAGLIST, OnGetCheliuTaglistRsp) \
  X(SDKMSG_GET_CHELIU_TAGLIST_ITEM, OnGetCheliuTaglistItem) \
  X(SDKMSG_DEL_CHELIU_TAG_ITEM, OnDelCheliuTagItem) \
  X(SDKMSG_DEL_CHELIU_TAG, OnDelCheliuTagRsp) \
  X(SDKMSG_ADD_CHELIU_TAG, OnAddCheliuTagRsp) \
  X(SDKMSG_BIND_CHELIU_TAG, OnBindCheliuTagRsp) \
  X(SDKMSG_GET_CHELIU_FILTER, OnGetCheliuFilterRsp) \
  X(SDKMSG_FILTER_CHELIU, OnCheliuFilterRsp) \
  X(SDKMSG_GET_CHELIU_LIST_ITEM, OnGetCheliuListItem) \
  X(SDKMSG_GET_CHELIU_LIST_ITEM3, OnGetCheliuListItem3) \
  X(SDKMSG_GET_CHELIU_LIST_ITEM2, OnGetCheliuListItem2) \
  X(SDKMSG_GET_CHELIU_LIST, OnCheliuListRsp) \
  X(SDKMSG_GET_CHELIU_PLAY, OnCheliuPlayRsp) \
  X(SDKMSG_GET_CONTROL_USER_STATUS, ForwardTo<WM_HUB_CONTROL_USER_STATUS_RSP>) \
  X(SDKMSG_CHECK_STORE_WIDGET, ForwardTo<WM_HUB_CHECK_STORE_WIDGET_RSP>) \
  X(SDKMSG_GET_CONTROL_USER_STATUS2_ITEM, ForwardTo<WM_HUB_CONTROL_USER_STATUS2_RSP>) \
  X(SDKMSG_GET_USER_CONFIG, ForwardTo<WM_HUB_USER_CONFIG_RSP>) \
  X(SDKMSG_SET_USER_CONFIG, ForwardTo<WM_HUB_SET_USER_CONFIG_RSP>) \
  X(SDKMSG_TYMBR_AUDIO_LIST, OnTymbrAudiolistRsp) \
  X(SDKMSG_TYMBR_AUDIO_ITEM, OnPlayVideoItem) \
  X(SDKMSG_BIND_LIST_ITEM, OnBindListItem) \
  X(SDKMSG_TYMBR_BIND_LIST, OnTymbrBindListRsp) \
  X(SDKMSG_STORES_HAVE_REPORT_ITEM, OnStoresHaveReportItem) \
  X(SDKMSG_REQUEST_STORES_DETAIL_ITEM, ForwardTo<WM_HUB_REQUEST_STORES_DETAIL_RSP>) \
  X(SDKMSG_GET_STORES_DETAIL, ForwardTo<WM_HUB_STORES_DETAIL_RSP>) \
  X(SDKMSG_GET_UPDATE_POPUP_INFO_ITEM, ForwardTo<WM_HUB_UPDATE_POPUP_INFO_RSP>)
