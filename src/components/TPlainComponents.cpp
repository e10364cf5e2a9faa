#include "components/TPlainComponents.h"

TPlainComponent::TPlainComponent(TComponent* owner, std::string className, const std::string& name)
    : TComponent(owner), m_className(std::move(className)) {
    SetName(name);
}

TImageList::TImageList(TComponent* owner, const std::string& name) : TCustomImageList(owner) {
    SetName(name);
}
