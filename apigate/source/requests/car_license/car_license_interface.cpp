// Dispatch of request group 8: one handler per command on a fresh instance
// that serves exactly one request.
#include "apigate/car_license_api.h"
#include "core/request_codes.h"
#include "requests/car_license/car_license_commands.h"

namespace {

// A refused request is answered with the result that closes its command.
constexpr CommandRow<CCarLicenseInterface> kCarLicenseCommands[] = {
    {carlicensecmd::kGetParkingName, &OnGetCheliuParkingName, SDKMSG_GET_CHELIU_PARING_NAME},
    {carlicensecmd::kSetParkingName, &OnSetCheliuParkingName, SDKMSG_SET_CHELIU_PARING_NAME},
    {carlicensecmd::kGetInspectionList, &OnGetCheliuInspectionList, SDKMSG_GET_CHELIU_INSPECTION_LIST},
    {carlicensecmd::kGetPlateCameras, &OnGetCheliuDevlist, SDKMSG_GET_CHELIU_DEVLIST},
    {carlicensecmd::kGetParkingList, &OnGetCheliuPacklist, SDKMSG_GET_STORE_LIST_EX2},
    {carlicensecmd::kGetTagList, &OnGetCheliuTaglistCommand, SDKMSG_GET_CHELIU_TAGLIST},
    {carlicensecmd::kDelTag, &OnDelCheliuTag, SDKMSG_DEL_CHELIU_TAG},
    {carlicensecmd::kAddTag, &OnAddCheliuTag, SDKMSG_ADD_CHELIU_TAG},
    {carlicensecmd::kBindTag, &OnBindCheliuTag, SDKMSG_BIND_CHELIU_TAG},
    {carlicensecmd::kGetFilter, &OnGetCheliuFilter, SDKMSG_GET_CHELIU_FILTER},
    {carlicensecmd::kSetFilter, &OnFilterCheliu, SDKMSG_FILTER_CHELIU},
    {carlicensecmd::kGetRecordList, &OnGetCheliuList, SDKMSG_GET_CHELIU_LIST},
    {carlicensecmd::kGetPlay, &OnGetCheliuPlay, SDKMSG_GET_CHELIU_PLAY},
};

}  // namespace

// The return value is 1 for whatever command comes in, so it says nothing about the outcome; that
// reaches the caller through the notifications the handler sends.
int CCarLicenseInterface::Dispatch(int command, void* param1, void* param2) {
  RunCommandRow(kCarLicenseCommands, command, *this, param1, param2);
  return 1;
}

// Reads the third column of the same table, so that column has to stay in step with the id a
// handler closes with on failure. Two rows are easy to get wrong: setting a parking name closes a
// refusal with SDKMSG_SET_CHELIU_PARING_NAME and a success with another id, and the car-park list
// closes with SDKMSG_GET_STORE_LIST_EX2.
int CCarLicenseInterface::FailureResultId(int command) const {
  return FailureResultIdOf(kCarLicenseCommands, command);
}
