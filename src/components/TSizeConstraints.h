#pragma once
// A control's size limits, persisted as the nested object "Constraints"; 0 means none.
// The list only holds them and writes them back.
#include "persist/properties/TComponent.h"

#include <cstdint>

class TSizeConstraints : public TPersistent {
public:
    std::string ClassName() const override { return "TSizeConstraints"; }
    const TPropertyTable& PropertyTable() const override;

    std::int32_t MaxHeight() const { return m_maxHeight; }
    void SetMaxHeight(std::int32_t value) { m_maxHeight = value; }
    std::int32_t MaxWidth() const { return m_maxWidth; }
    void SetMaxWidth(std::int32_t value) { m_maxWidth = value; }
    std::int32_t MinHeight() const { return m_minHeight; }
    void SetMinHeight(std::int32_t value) { m_minHeight = value; }
    std::int32_t MinWidth() const { return m_minWidth; }
    void SetMinWidth(std::int32_t value) { m_minWidth = value; }

    void Assign(const TSizeConstraints& other) { *this = other; }

private:
    std::int32_t m_maxHeight = 0;
    std::int32_t m_maxWidth = 0;
    std::int32_t m_minHeight = 0;
    std::int32_t m_minWidth = 0;
};
