#pragma once
// Components that the program only names: the main window's toolbar, buttons, label and
// image list are known here by class and name, so that naming rules and references see
// them. The image list and popup menu classes let references check what they may hold.
#include "persist/properties/TComponent.h"

#include <string>

// A component known only by its class name and name.
class TPlainComponent : public TComponent {
public:
    TPlainComponent(TComponent* owner, std::string className, const std::string& name);
    std::string ClassName() const override { return m_className; }

private:
    std::string m_className;
};

class TCustomImageList : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TCustomImageList"; }
};

class TImageList : public TCustomImageList {
public:
    TImageList(TComponent* owner, const std::string& name);
    std::string ClassName() const override { return "TImageList"; }
};

class TPopupMenu : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TPopupMenu"; }
};
