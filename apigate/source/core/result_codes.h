#pragma once
// The fixed translations of the service's answers: its result codes into
// the client's result codes, and business-widget ids into widget indexes.
// Pure functions, callable from any thread.

// 0 gives 0; a listed service code its result code; every other code 3.
int ServerCodeToSdkCode(int serviceCode);
// The index of a widget id (exact text match); 0 for any other id.
int WidgetIdToIndex(const char* widgetId);
