#include "core/MergeConflictText.h"

#include "core/EscapedText.h"

#include "base/FormatMessage.h"

namespace {

constexpr std::string_view kBothChanged =
    "Konflikt: Geschenk %d \"%s\" ist in %s und in %s verschieden ge\xE4ndert";
constexpr std::string_view kTheirsRemoved =
    "Konflikt: Geschenk %d \"%s\" ist in %s ge\xE4ndert und in %s entfernt";
constexpr std::string_view kOursRemoved =
    "Konflikt: Geschenk %d \"%s\" ist in %s entfernt und in %s ge\xE4ndert";

} // namespace

std::string ConflictText(const TMergeConflict& conflict, std::string_view oursName,
                         std::string_view theirsName) {
    const std::string_view format = conflict.Kind == TConflictKind::BothChanged     ? kBothChanged
                                    : conflict.Kind == TConflictKind::TheirsRemoved ? kTheirsRemoved
                                                                                    : kOursRemoved;
    std::string caption;
    AppendEscaped(caption, conflict.Caption);
    return FormatMessage(format, conflict.Base + 1, caption, oursName, theirsName);
}
