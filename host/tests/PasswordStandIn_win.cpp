// A stand-in for the Windows 95/98/Me password library "PASSWORD.CPL", built by the tests: its
// "VerifyScreenSavePwd" gives the answer the test chose, counts its calls, remembers the owner
// window and can run a test callback while the "dialog" is up (to send input re-entrantly).
#include <windows.h>

typedef void (*DuringCallFunc)(HWND owner);

namespace {
BOOL answer = FALSE;
LONG calls = 0;
HWND lastOwner = nullptr;
DuringCallFunc duringCall = nullptr;
} // namespace

extern "C" {

BOOL WINAPI VerifyScreenSavePwd(HWND owner) {
    ++calls;
    lastOwner = owner;
    if (duringCall != nullptr) {
        duringCall(owner);
    }
    return answer;
}

void WINAPI StandInSetAnswer(BOOL verified) {
    answer = verified;
}
void WINAPI StandInSetDuringCall(DuringCallFunc callback) {
    duringCall = callback;
}
LONG WINAPI StandInCalls() {
    return calls;
}
HWND WINAPI StandInLastOwner() {
    return lastOwner;
}
}
