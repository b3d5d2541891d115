#pragma once
// Requests of the device module whose web-API exports belong to request
// families that may not be part of the installed apigate. Each is looked up
// in the process once; without it the request is not sent and -1 ("the
// web-API client cannot serve it") is returned, as for a missing manager.
int RequestEventTemple(int value);
int RequestReportEventTemple(int value);
int RequestEventDetail(int value);
int RequestFilterMsg();
int RequestMsgSaveDays();
