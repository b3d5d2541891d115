#pragma once
// Symbols of libapigate.so that its host (the business layer) links against.
#define APIGATE_API __attribute__((visibility("default")))
