import QtQuick
import Orvel.Design
import Orvel.Account

// The phone sign-in screen ("/login"): phone entry, code entry or the waitlist view of the session's
// phone step, or the locked view, in a column at most 440 wide; the no-connection notice instead while offline (unless
// the step is busy).
Rectangle {
    id: screen
    property alias model: signIn

    color: Theme.colors.pageBackground

    PhoneSignInModel { id: signIn }

    // Esc and Alt+Left go back from the code or the waitlist to the number.
    function stepBack(event) {
        if (signIn.view !== "phone" && !signIn.busy) signIn.back()
        else event.accepted = false
    }
    Keys.onEscapePressed: (event) => stepBack(event)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Left && event.modifiers === Qt.AltModifier) stepBack(event)
        else event.accepted = false
    }

    Flickable {
        objectName: "sign-in-page"
        anchors.fill: parent
        visible: !signIn.offline
        contentHeight: body.height + 96
        boundsBehavior: Flickable.StopAtBounds
        Loader {
            id: body
            objectName: "sign-in-view"
            width: Math.min(screen.width - 48, 440)
            x: (screen.width - width) / 2
            y: 48
            sourceComponent: signIn.view === "code" ? codeEntry
                           : signIn.view === "waitlist" ? waitlist
                           : signIn.view === "locked" ? locked : phoneEntry
        }
    }

    Loader {
        objectName: "offline-notice"
        anchors.fill: parent
        active: signIn.offline
        sourceComponent: OfflineNotice {
            onRetry: signIn.retryConnection()
        }
    }

    Component {
        id: phoneEntry
        PhoneSignInPhoneEntry { model: signIn }
    }
    Component {
        id: codeEntry
        PhoneSignInCodeEntry { model: signIn }
    }
    Component {
        id: waitlist
        PhoneSignInWaitlist { model: signIn }
    }
    Component {
        id: locked
        PhoneSignInLocked { model: signIn }
    }
}
