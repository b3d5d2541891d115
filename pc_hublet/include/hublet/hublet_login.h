#pragma once
// The login module as the client sees it: the owner of the session.
#include <apigate/sdk_result.h>

#include "hublet/disp_event.h"
#include "hublet/user_config.h"

class HUBLET_API HubletLogin : public CDispEvent {
 public:
  ~HubletLogin() override = default;
  // Forgets the session: flags, lists and the login records.
  virtual void Reset() = 0;
  // Password login: keeps a copy of the record and posts the login request;
  // the request's result.
  virtual int Login(const SdkLoginParam* param) = 0;
  // Posts the logout request; its result.
  virtual int Logout() = 0;
  // Keep-alive of a signed-in session; 0 when not signed in.
  virtual int LoginActive() = 0;
  virtual int IsLogin() = 0;
  // The last login record; its first field is the account text.
  virtual const char* GetLoginParam() = 0;
  // The signed-in account's settings, zeroed until they are loaded.
  virtual UserConfig* GetUserConfig() = 0;
};
