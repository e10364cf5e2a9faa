#pragma once
// Makes calls through the system-call table fail, as a full disk, a lost device, a denied
// lock or a signal would: one fault names the call (empty: any call), which of those calls
// counted from the moment it is set fails first (0: none, the calls are only counted), how
// many in a row fail, and the errno they fail with. The table is back to the real calls at
// the end.
#include <cerrno>
#include <functional>
#include <string>

struct TCallFault {
    std::string Call{}; // "open", "write", ... as the table names them; empty: every call counts
    int Nth = 0;
    int Errno = EIO;
    int Times = 1;
};

class TFailingCalls {
public:
    explicit TFailingCalls(TCallFault fault);
    // The nth call of any kind fails with EIO.
    explicit TFailingCalls(int nth) : TFailingCalls(TCallFault{.Nth = nth}) {}
    ~TFailingCalls();
    TFailingCalls(const TFailingCalls&) = delete;
    TFailingCalls& operator=(const TFailingCalls&) = delete;

    // The calls the fault counts that were made so far.
    int Calls() const;
    // The name of the first call that was made to fail; empty while none has.
    const std::string& Failed() const;
    // How many calls were made to fail.
    int Failures() const;
};

// One run of body under a fault: the name of the call that failed (empty when body made
// fewer calls) and the message of the failure body raised (empty when it succeeded).
struct TFailedRun {
    std::string Failed;
    std::string Message;
};
TFailedRun RunWithFault(const TCallFault& fault, const std::function<void()>& body);
// The same with the nth call of any kind failing with EIO.
TFailedRun RunWithCallFailing(int n, const std::function<void()>& body);
// The calls body makes when none fails (of one name, or of any).
int CountCalls(const std::function<void()>& body, const std::string& call = {});
