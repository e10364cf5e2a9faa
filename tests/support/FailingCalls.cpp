#include "support/FailingCalls.h"

#include "base/Failures.h"
#include "base/SystemCalls.h"

namespace {

TCallFault g_fault;
int g_calls = 0;
int g_failures = 0;
std::string g_failed;

int FaultFor(const char* call) {
    if (!g_fault.Call.empty() && g_fault.Call != call)
        return 0;
    ++g_calls;
    if (g_fault.Nth <= 0 || g_calls < g_fault.Nth || g_calls >= g_fault.Nth + g_fault.Times)
        return 0;
    if (g_failures++ == 0)
        g_failed = call;
    return g_fault.Errno;
}

} // namespace

TFailingCalls::TFailingCalls(TCallFault fault) {
    g_fault = std::move(fault);
    g_calls = 0;
    g_failures = 0;
    g_failed.clear();
    Sys::SetFaultHook(FaultFor);
}

TFailingCalls::~TFailingCalls() {
    Sys::SetFaultHook(nullptr);
}

int TFailingCalls::Calls() const {
    return g_calls;
}

const std::string& TFailingCalls::Failed() const {
    return g_failed;
}

int TFailingCalls::Failures() const {
    return g_failures;
}

TFailedRun RunWithFault(const TCallFault& fault, const std::function<void()>& body) {
    TFailedRun run;
    TFailingCalls failing(fault);
    try {
        body();
    } catch (const Exception& e) {
        run.Message = e.Message();
    }
    run.Failed = failing.Failed();
    return run;
}

TFailedRun RunWithCallFailing(int n, const std::function<void()>& body) {
    return RunWithFault({.Nth = n}, body);
}

int CountCalls(const std::function<void()>& body, const std::string& call) {
    TFailingCalls counting({.Call = call});
    body();
    return counting.Calls();
}
