import QtQuick
import Orvel.Design

// The step's error text under the body, in the error colour; nothing when there is none.
Text {
    objectName: "sign-in-error"
    visible: text !== ""
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: Theme.colors.danger
    font.family: Theme.bodyFamily
    font.pixelSize: 14
}
