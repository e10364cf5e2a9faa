#pragma once
// How the list arranges its icons in the icon views, persisted as the nested object
// "IconOptions". The report list only holds them and writes them back.
#include "persist/properties/TComponent.h"

enum class TIconArrangement { iaTop, iaLeft };

class TIconOptions : public TPersistent {
public:
    std::string ClassName() const override { return "TIconOptions"; }
    const TPropertyTable& PropertyTable() const override;

    TIconArrangement Arrangement() const { return m_arrangement; }
    void SetArrangement(TIconArrangement value) { m_arrangement = value; }
    bool AutoArrange() const { return m_autoArrange; }
    void SetAutoArrange(bool value) { m_autoArrange = value; }
    bool WrapText() const { return m_wrapText; }
    void SetWrapText(bool value) { m_wrapText = value; }

    void Assign(const TIconOptions& other) { *this = other; }

private:
    TIconArrangement m_arrangement = TIconArrangement::iaTop;
    bool m_autoArrange = false;
    bool m_wrapText = true;
};
