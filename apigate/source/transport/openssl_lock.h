#pragma once
// The one-entry lock table the manager keeps beside libcurl's global state.
// The TLS library generation in use locks internally, so the table is
// handed to nobody; it only lives from the manager's start to its end.
void CreateOpenSslLocks();
void ReleaseOpenSslLocks();
