// libapigate.so: the exports of apigate_core, linked whole into the shared
// library. The scoped lock of corekit that the host uses comes with corekit,
// which this library links publicly.
#include "apigate/apigate.h"
