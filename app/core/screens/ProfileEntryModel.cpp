/*
 * Mirrors the profile name provider into a property that QML can follow.
 */
#include "core/screens/ProfileEntryModel.h"

#include "core/hooks/ShellInputs.h"

namespace orvel {

void ProfileEntryModel::attached() {
    subscription_ = container()->listen(
        profileNameProvider,
        [this](const std::optional<QString>&, const QString& name) {
            // An empty name in the immediate first call equals the initial value, so nothing is
            // emitted.
            if (name == profileName_) return;
            profileName_ = name;
            emit changed();
        },
        true);
}

}  // namespace orvel
