import QtQuick
import Orvel.Design

// The locked view: the stored session waits on a password store that stayed locked; "Try again" runs
// the start's restore again, which opens the store's unlock prompt once more.
Column {
    id: root
    required property var model
    spacing: 16

    SwanLogo {
        size: 40
        width: 40
        height: 40
    }
    PhoneSignInHeading {
        width: root.width
        title: root.model.texts.lockedTitle
        lead: root.model.texts.lockedLead
    }
    PrimaryButton {
        objectName: "keyring-try-again"
        width: root.width
        label: root.model.texts.tryAgain
        busy: root.model.busy
        action: () => root.model.tryUnlockAgain()
    }
}
