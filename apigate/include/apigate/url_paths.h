#pragma once
// Request paths that apigate shares with the client, the business layer and
// the record-download library: the texts exactly as they are sent, without
// host or query. Each unit that includes this header gets its own copies.
namespace vexpaths {

inline constexpr char kVideoHistory[] = "/video/history";
inline constexpr char kVideoPlaylist[] = "/video/playlist.m3u8";
inline constexpr char kPosDownloadGet[] = "/pos/download/get";
inline constexpr char kSignedUrlGet[] = "/marlisk/cos/get_signed_url";
inline constexpr char kSignedUrlBatchGet[] = "/marlisk/cos/get_batch_signed_url";
inline constexpr char kDeviceUserAuth[] = "/device/device_user_auth";
inline constexpr char kStoreDeviceAll[] = "/store/device/all";
inline constexpr char kPosBindingAdd[] = "/user/store/device/binding/add";
inline constexpr char kPosBindingDestroy[] = "/user/store/device/binding/destroy";
// Kept for the other deliverables: apigate's binding-list request sends
// "/store/device/binding/all" instead.
inline constexpr char kUserPosBindingAll[] = "/user/store/device/binding/all";
inline constexpr char kSmsGetVerifyNumber[] = "/sms/getvailno";
inline constexpr char kUserRegister[] = "/user/register";
inline constexpr char kRetrieveVerifyCode[] = "/retrieve/get_verify_code";
inline constexpr char kRetrieveModifyPassword[] = "/retrieve/modify_ps";
inline constexpr char kServiceMsgList[] = "/service/msg_list";
inline constexpr char kServiceMsgStatus[] = "/service/msg_status";
inline constexpr char kServerTime[] = "/act/get_server_time";

}  // namespace vexpaths
