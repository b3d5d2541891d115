// Dispatch of request group 7: one handler per command on a fresh instance
// that serves exactly one request.
#include "apigate/face_list_api.h"
#include "core/request_codes.h"
#include "requests/face_list/face_list_commands.h"

namespace {

// A refused request is answered with the result that closes its command.
constexpr CommandRow<CFaceListInterface> kFaceListCommands[] = {
    {facecmd::kGetFacePrivacy, &OnGetFacePrivacyReq, SDKMSG_GET_FACE_PRIVACY_SETTING},
    {facecmd::kGetFaceList, &OnGetFaceListReq, SDKMSG_GET_FACE_LIST},
    {facecmd::kHaveFaceUser, &OnGetFaceUserReq, SDKMSG_HAVE_FACE_USER},
    {facecmd::kGetFaceStore, &OnGetFaceStoreReq, SDKMSG_GET_FACE_STORE},
    {facecmd::kGetFacePlay, &OnGetFacePlayReq, SDKMSG_GET_FACE_PLAY},
    {facecmd::kGetFaceUserDetail, &OnGetFaceUserDetail, SDKMSG_GET_FACE_USER_DETAI},
    {facecmd::kGetFaceUserLike, &OnGetFaceUserLike, SDKMSG_GET_FACE_USER_LIKE},
    {facecmd::kMergeFaceUser, &OnMergeFaceUser, SDKMSG_MERGE_FACE_USER},
    {facecmd::kGetFaceUserGuide, &OnGetFaceUserGuideList, SDKMSG_GET_FACE_USER_GUIDE},
    {facecmd::kSetFaceUserGuide, &OnSetFaceUserGuide, SDKMSG_SET_FACE_USER_GUIDE},
    {facecmd::kSetFaceUserVip, &OnSetFaceUserVip, SDKMSG_SET_FACE_USER_VIP},
    {facecmd::kGetFaceUserTag, &OnGetFaceUserTag, SDKMSG_GET_FACE_USER_TAG},
    {facecmd::kSetFaceUserTag, &OnSetFaceUserTag, SDKMSG_SET_FACE_USER_TAG},
    {facecmd::kGetHotDevice, &OnGetHotDeviceReq, SDKMSG_GET_HOT_DEVICE},
    {facecmd::kGetHotArea, &OnGetHotAreaReq, SDKMSG_GET_HOT_AREA},
    {facecmd::kGetHotBk, &OnGetHotBkReq, SDKMSG_GET_HOT_BK},
    {facecmd::kSetHotBk, &OnSetHotBkReq, SDKMSG_SET_HOT_BK},
    {facecmd::kGetHotKeliu, &OnGetHotKeliuReq, SDKMSG_GET_HOT_KELIU},
    {facecmd::kGetHotPic, &OnGetHotPicReq, SDKMSG_GET_HOT_PIC},
    {facecmd::kGetMuliHotStore, &OnGetMuliHotStoreReq, SDKMSG_GET_MULI_HOT_STORE},
    {facecmd::kGetMuliHotCad, &OnGetMuliHotCadReq, SDKMSG_GET_MULI_HOT_CAD},
    {facecmd::kGetMuliHotDeviceMark, &OnGetMuliHotDeviceMarkReq, SDKMSG_GET_MULI_HOT_DEVICE_MARK},
    {facecmd::kSetMuliHotCad, &OnSetMuliHotCadReq, SDKMSG_SET_MULI_HOT_CAD},
    {facecmd::kSetMuliHotDeviceMark, &OnSetMuliHotDeviceMarkReq, SDKMSG_SET_MULI_HOT_DEVICE_MARK},
};

}  // namespace

// Selects the row of kFaceListCommands by command code and passes on this instance, through which
// the handler sends its results. For example, kGetHotArea leads to OnGetHotAreaReq. Both
// parameters go through untouched, so their meaning is settled between the sender and the handler.
int CFaceListInterface::Dispatch(int command, void* param1, void* param2) {
  RunCommandRow(kFaceListCommands, command, *this, param1, param2);
  // The same value for every command, so it says nothing about the outcome; that arrives only by
  // notification.
  return 1;
}

// Reads the third column of the same table that Dispatch uses, so a command's handler and its
// closing result stay in one row. For kHaveFaceUser it is SDKMSG_HAVE_FACE_USER. When a handler
// changes the id it finishes with, its row must change too, or a refused request would be answered
// with an id its caller does not take as the end.
int CFaceListInterface::FailureResultId(int command) const { return FailureResultIdOf(kFaceListCommands, command); }
