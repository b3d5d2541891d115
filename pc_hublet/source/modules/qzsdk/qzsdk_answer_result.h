#pragma once
// The result header of a web-API answer as the player's handlers read it.

// True when the answer carries a result whose code is 0.
bool IsAnswerOk(const void* data);
// One error line naming the handler, with the code and the service's text,
// when the answer failed.
void LogAnswerFailure(const char* tag, const void* data);
