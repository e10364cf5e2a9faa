#pragma once
// The regional decimal separator set for one scope, and the whole number settings put back
// at its end, also when the test fails.
#include "numtext/NumberText.h"

class TSeparatorScope {
public:
    explicit TSeparatorScope(char separator) : m_saved(NumberFormat) {
        NumberFormat.DecimalSeparator = separator;
    }
    ~TSeparatorScope() { NumberFormat = m_saved; }
    TSeparatorScope(const TSeparatorScope&) = delete;
    TSeparatorScope& operator=(const TSeparatorScope&) = delete;

private:
    TNumberFormat m_saved;
};
