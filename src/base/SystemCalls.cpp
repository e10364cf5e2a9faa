#include "base/SystemCalls.h"

#include <atomic>

namespace {

// Read before every call, by whichever thread makes it.
std::atomic<Sys::TFaultHook> g_faultHook{nullptr};

} // namespace

namespace Sys {

void SetFaultHook(TFaultHook hook) {
    g_faultHook.store(hook, std::memory_order_relaxed);
}

TFaultHook FaultHook() {
    return g_faultHook.load(std::memory_order_relaxed);
}

} // namespace Sys
