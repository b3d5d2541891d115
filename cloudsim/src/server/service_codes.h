#pragma once
// The service codes this simulator answers with. Their meaning on the client
// side comes from its code table: 701004 is the lock-out with the remaining
// attempts and lock seconds, 701007 the token that no longer exists (the
// client signs in again), 100000 the clock that is not right.
namespace cloudsim::codes {

inline constexpr int kOk = 0;
inline constexpr int kClockSkew = 100000;
inline constexpr int kBadSignature = 100001;
inline constexpr int kAccountUnknown = 100002;
inline constexpr int kMissingParameter = 300001;
inline constexpr int kUserUnknown = 300002;
inline constexpr int kStoreUnknown = 300003;
inline constexpr int kDeviceUnknown = 300004;
inline constexpr int kChannelUnknown = 300005;
inline constexpr int kPointUnknown = 300006;
inline constexpr int kPtzHeld = 300007;
inline constexpr int kTourGroupUnknown = 300008;
inline constexpr int kChannelGroupUnknown = 300009;
inline constexpr int kDutyPlanUnknown = 300010;
inline constexpr int kAlarmUnknown = 300011;
inline constexpr int kGuardPlanUnknown = 300012;
// The device-setting endpoints: a command word the relay does not know, a
// member of another JSON type than the camera keeps, and a camera value
// that changed since the caller read it.
inline constexpr int kUnknownCommand = 300020;
inline constexpr int kWrongValueType = 300021;
inline constexpr int kStaleValue = 300022;
inline constexpr int kAccountExists = 301000;
inline constexpr int kWrongSmsCode = 301001;
inline constexpr int kNoDeviceAuthority = 301002;
inline constexpr int kAccountDisabled = 701002;
inline constexpr int kWrongPassword = 701003;
inline constexpr int kAccountLocked = 701004;
inline constexpr int kTokenMissing = 701006;
inline constexpr int kTokenExpired = 701007;
inline constexpr int kTokenUnknown = 701008;

}  // namespace cloudsim::codes
