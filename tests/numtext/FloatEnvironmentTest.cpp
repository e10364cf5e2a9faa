#include "NumberTestSupport.h"

#include "base/Failures.h"
#include "numtext/FloatControl.h"
#include "numtext/NumberText.h"

#include <gtest/gtest.h>

#include <string>

namespace float_environment_test {

namespace {

using namespace FloatControl;

// Brings the x87 and SSE units to a known state for one test and back afterwards.
class TFloatStateScope {
public:
    TFloatStateScope(std::uint16_t controlWord, std::uint32_t mxcsr)
        : m_controlWord(X87ControlWord()), m_mxcsr(Mxcsr()) {
        ClearX87Flags();
        SetX87ControlWord(controlWord);
        SetMxcsr(mxcsr);
    }
    ~TFloatStateScope() {
        ClearX87Flags();
        SetX87ControlWord(m_controlWord);
        SetMxcsr(m_mxcsr);
    }

private:
    std::uint16_t m_controlWord;
    std::uint32_t m_mxcsr;
};

struct TFloatState {
    std::uint16_t controlWord;
    std::uint16_t flags;
    std::uint32_t mxcsr;
    bool operator==(const TFloatState&) const = default;
};

TFloatState CurrentState() {
    return {X87ControlWord(), static_cast<std::uint16_t>(X87StatusWord() & AllFlags), Mxcsr()};
}

} // namespace

// Round toward zero with 53-bit precision, SSE rounding up with flush-to-zero: a parse
// must neither depend on such settings nor change them, nor the flags pending before it.
TEST(FloatEnvironment, ParseRunsAtExtendedNearestAndRestoresEverything) {
    TFloatStateScope unusual(0x0E7F, 0x1F80 | 0x4000 | 0x8000);
    volatile long double inexact = g_one / g_three; // leaves the inexact flag pending
    (void)inexact;
    const TFloatState before = CurrentState();
    ASSERT_EQ(before.flags, 0x20);

    long double value = 0;
    // 0.1 rounds up to ...CCCD at 64 bits; truncation or 53 bits would give other bits.
    ASSERT_TRUE(TryParseNumber("0,1", ',', value));
    EXPECT_EQ(ExtendedBits(value), ExtendedBits(0.1L));
    EXPECT_EQ(CurrentState(), before);

    EXPECT_FALSE(TryParseNumber("1E4999", ',', value)); // fails by overflow
    EXPECT_EQ(CurrentState(), before);
    EXPECT_FALSE(TryParseNumber("12.5", ',', value)); // fails by syntax
    EXPECT_EQ(CurrentState(), before);
    EXPECT_THROW(ParseNumber("x", ','), EConvertError);
    EXPECT_EQ(CurrentState(), before);
    EXPECT_EQ(ExtendedBits(ParseNumber("1E-4950", ',')), ExtendedBits(0x3p-16445L)); // underflow
    EXPECT_EQ(CurrentState(), before);
}

TEST(FloatEnvironment, SetsExtendedNearestMaskedAndRestoresOnDestruction) {
    TFloatStateScope unusual(0x0E7F, 0x1F80 | 0x4000);
    volatile long double inexact = g_one / g_three;
    (void)inexact;
    const TFloatState before = CurrentState();
    {
        TFloatEnvironment environment;
        const TFloatState inside = CurrentState();
        EXPECT_EQ(inside.controlWord, 0x037F) << "64-bit precision, nearest, all masked";
        EXPECT_EQ(inside.flags, 0) << "flags are cleared on entry";
        EXPECT_EQ(inside.mxcsr, 0x1F80u) << "SSE: nearest, all masked, no flush to zero";
        volatile long double overflowed = g_huge * 2;
        (void)overflowed;
    }
    EXPECT_EQ(CurrentState(), before);
}

TEST(FloatEnvironment, CheckRaisesTheFailureOfEachFlagAndClearsIt) {
    struct TCase {
        const char* name;
        long double (*operation)();
        std::string message;
        int kind; // 0 overflow, 1 zero divide, 2 invalid
    };
    const TCase cases[] = {
        {"overflow", [] { return g_huge * 2; },
         "Gleitkomma\xFC"
         "berlauf",
         0},
        {"negative overflow", [] { return -g_huge - g_huge; },
         "Gleitkomma\xFC"
         "berlauf",
         0},
        {"division by zero", [] { return g_one / g_zero; }, "Gleitkommadivision durch Null", 1},
        {"zero by zero", [] { return g_zero / g_zero; },
         "Ung\xFC"
         "ltige Gleitkommaoperation",
         2},
        {"infinity minus infinity",
         [] {
             const long double infinity = g_huge * 2;
             return infinity - infinity;
         },
         "Ung\xFC"
         "ltige Gleitkommaoperation",
         2},
    };
    for (const TCase& c : cases) {
        TFloatEnvironment environment;
        volatile long double result = c.operation();
        (void)result;
        try {
            environment.Check();
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const EMathError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.name;
            EXPECT_EQ(dynamic_cast<const EOverflow*>(&e) != nullptr, c.kind == 0) << c.name;
            EXPECT_EQ(dynamic_cast<const EZeroDivide*>(&e) != nullptr, c.kind == 1) << c.name;
            EXPECT_EQ(dynamic_cast<const EInvalidOp*>(&e) != nullptr, c.kind == 2) << c.name;
        }
        EXPECT_NO_THROW(environment.Check()) << c.name << ": the flag was not cleared";
    }
}

TEST(FloatEnvironment, UnderflowAndInexactAreNoFailures) {
    TFloatEnvironment environment;
    volatile long double tiny = 0x1p-16382L;
    volatile long double result = tiny / g_three;
    (void)result;
    EXPECT_NO_THROW(environment.Check());
}

TEST(FloatEnvironment, CheckFailsInSseToo) {
    TFloatEnvironment environment;
    volatile double big = 1e308;
    volatile double result = big * big;
    (void)result;
    EXPECT_THROW(environment.Check(), EOverflow);
}

// A loop over prices holds one environment: each parse judges only its own flags, and
// the caller's Check sees only the caller's operations.
TEST(FloatEnvironment, ParseInsideAnEnvironmentKeepsTheCallersFlagsApart) {
    TFloatEnvironment environment;
    long double value = 0;

    EXPECT_FALSE(TryParseNumberIn(environment, "1E4999", ',', value));
    EXPECT_EQ(X87StatusWord() & FailureFlags, 0) << "a failed parse leaves no failure flag";
    EXPECT_NO_THROW(environment.Check());

    // A short price and one that needs the checked computation.
    for (const char* text : {"12,5", "1E40"}) {
        volatile long double overflowed = g_huge * 2; // the caller's own overflow, not yet checked
        (void)overflowed;
        ASSERT_TRUE(TryParseNumberIn(environment, text, ',', value))
            << text << ": the caller's flag is not the parse's";
        EXPECT_EQ(value, ParseNumber(text, ','));
        EXPECT_THROW(environment.Check(), EOverflow)
            << text << ": the parse must not swallow the caller's flag";
    }
}

} // namespace float_environment_test
