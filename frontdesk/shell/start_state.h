#pragma once
// The start flags of the command line and the login-pending flag the login
// dialog keeps. GUI thread only.

struct StartState {
  bool restart = false;           // "-Restart": no automatic login
  bool repeatLogin = false;       // "-RepeatLog": the signed-in-elsewhere tip
  bool modifiedPassword = false;  // "-ModifyLog": no password for the first account
  bool loggingIn = false;         // a login request is pending
};

StartState& GetStartState();
