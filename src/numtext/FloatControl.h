#pragma once
// The x87 and SSE control and status registers, one instruction each. Every wrapper is a
// volatile asm with a memory clobber: the compiler keeps them in order and moves no load
// or store across them, so arithmetic whose operands come from memory stays between them.
#include <cstdint>

namespace FloatControl {

// Exception flags (status word and MXCSR bits 0-5) and masks (control word bits 0-5).
inline constexpr std::uint16_t InvalidFlag = 0x01;
inline constexpr std::uint16_t ZeroDivideFlag = 0x04;
inline constexpr std::uint16_t OverflowFlag = 0x08;
inline constexpr std::uint16_t AllFlags = 0x3F;
// The flags that are failures; denormal, underflow and inexact are not.
inline constexpr std::uint16_t FailureFlags = InvalidFlag | ZeroDivideFlag | OverflowFlag;

// All exceptions masked, 64-bit precision (PC = 11), round to nearest (RC = 00).
inline constexpr std::uint16_t ExtendedNearestMasked = 0x033F;
// The control word bits that the value above decides.
inline constexpr std::uint16_t ExtendedNearestMaskedBits = 0x0F3F;
// MXCSR: all exceptions masked, round to nearest, no flush-to-zero, no denormals-are-zero.
inline constexpr std::uint32_t SseNearestMasked = 0x1F80;

inline std::uint16_t X87ControlWord() {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw) : : "memory");
    return cw;
}

inline void SetX87ControlWord(std::uint16_t cw) {
    asm volatile("fldcw %0" : : "m"(cw) : "memory");
}

inline std::uint16_t X87StatusWord() {
    std::uint16_t sw;
    asm volatile("fnstsw %0" : "=a"(sw) : : "memory");
    return sw;
}

inline void ClearX87Flags() {
    asm volatile("fnclex" : : : "memory");
}

inline std::uint32_t Mxcsr() {
    std::uint32_t value;
    asm volatile("stmxcsr %0" : "=m"(value) : : "memory");
    return value;
}

inline void SetMxcsr(std::uint32_t value) {
    asm volatile("ldmxcsr %0" : : "m"(value) : "memory");
}

// Sets x87 exception flags again (there is no instruction for it: the environment is
// stored, its status word patched and loaded back in one go, so the register tags stay
// as they are). Used to give a caller back the flags that were pending before.
void SetX87Flags(std::uint16_t flags);

} // namespace FloatControl
