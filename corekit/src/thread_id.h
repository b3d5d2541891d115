#pragma once
// The calling thread's kernel id, without going through any singleton (the
// lock uses it while the library's objects are being torn down).
namespace corekit {

int CurrentThreadId();

}  // namespace corekit
