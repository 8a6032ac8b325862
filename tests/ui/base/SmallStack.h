// Runs a piece of a test on a thread with the 1 MB stack that a Windows program's main thread
// gets, waiting for it: what overflows there crashes the test.
#pragma once

#include <windows.h>

#include <functional>

namespace uitest {

inline void RunOnSmallStack(const std::function<void()>& body, SIZE_T stack = 1 << 20) {
  HANDLE thread = CreateThread(
      nullptr, stack,
      [](LPVOID param) -> DWORD {
        (*static_cast<const std::function<void()>*>(param))();
        return 0;
      },
      const_cast<std::function<void()>*>(&body), 0, nullptr);
  if (!thread) return body();
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

}  // namespace uitest
