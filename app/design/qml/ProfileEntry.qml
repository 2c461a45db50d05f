import QtQuick
import Orvel.Design

// The signed-in user's round avatar with the fixed warm gradient; opens the profile.
Item {
    id: entry
    property string profileName
    property string label: "Профиль"
    signal tapped()

    width: 34
    height: 34
    Accessible.role: Accessible.Button
    Accessible.name: label

    Avatar {
        anchors.fill: parent
        name: entry.profileName
        avatarId: "me"
        size: 34
        gradient: ["#E2B49E", "#B97357"]
    }
    MouseArea {
        anchors.fill: parent
        onClicked: entry.tapped()
    }
}
