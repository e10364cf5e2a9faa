#pragma once
// Makes one call through the system-call table fail, as a full disk, a lost device or a
// denied lock would: the Nth call counted from the moment this is made fails with EIO
// (every kind of call counts). With 0 no call fails and the calls are only counted. The
// real table is back at the end.
#include <functional>
#include <string>

class TFailingCalls {
public:
    explicit TFailingCalls(int failAt);
    ~TFailingCalls();
    TFailingCalls(const TFailingCalls&) = delete;
    TFailingCalls& operator=(const TFailingCalls&) = delete;

    // The calls made so far.
    int Calls() const;
    // The name of the call that was made to fail ("open", "write", ...); empty while none
    // has.
    const std::string& Failed() const;
};

// One run of body with call n failing: the name of the call that failed (empty when body
// made fewer calls) and the message of the failure body raised (empty when it succeeded).
struct TFailedRun {
    std::string Failed;
    std::string Message;
};
TFailedRun RunWithCallFailing(int n, const std::function<void()>& body);
// The calls body makes when none fails.
int CountCalls(const std::function<void()>& body);
