#pragma once
// The program's failure classes. Every failure carries a fixed German message in
// Windows-1252 bytes; the error box shows it with ErrorBoxText.
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : m_message(std::move(message)) {}
    const std::string& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

#define WK_FAILURE_CLASS(Name, Base)                                                               \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
    };

WK_FAILURE_CLASS(EConvertError, Exception)
WK_FAILURE_CLASS(EMathError, Exception)
WK_FAILURE_CLASS(EOverflow, EMathError)
WK_FAILURE_CLASS(EZeroDivide, EMathError)
WK_FAILURE_CLASS(EInvalidOp, EMathError)
WK_FAILURE_CLASS(EOutOfMemory, Exception)
WK_FAILURE_CLASS(EStreamError, Exception)
WK_FAILURE_CLASS(EFilerError, EStreamError)
WK_FAILURE_CLASS(EReadError, EFilerError)
WK_FAILURE_CLASS(EWriteError, EFilerError)
WK_FAILURE_CLASS(EClassNotFound, EFilerError)
WK_FAILURE_CLASS(EFOpenError, EStreamError)
WK_FAILURE_CLASS(EFCreateError, EStreamError)
WK_FAILURE_CLASS(EParserError, Exception)
WK_FAILURE_CLASS(EComponentError, Exception)
WK_FAILURE_CLASS(EStringListError, Exception)

#undef WK_FAILURE_CLASS
