import QtQuick
import Orvel.Design

// The host of an organiser page: a progress indicator while the records load, the failure page when
// they could not be read, otherwise the page itself.
Item {
    id: host
    property var pageModel
    property Component page
    readonly property string status: host.pageModel ? host.pageModel.status : "loading"

    Loader {
        anchors.fill: parent
        sourceComponent: host.status === "shown" ? host.page : host.status === "failed" ? failedPage : loadingPage
    }

    Component {
        id: loadingPage
        Rectangle {
            color: Theme.colors.pageBackground
            BusyRing {
                objectName: "myday-loading"
                anchors.centerIn: parent
                width: 32
                height: 32
                strokeWidth: 2
                color: Theme.colors.accent
            }
        }
    }
    Component {
        id: failedPage
        FormPage {
            title: host.pageModel.hostTexts.myDay
            back: host.pageModel.hostTexts.back
            OrganiserCard {
                objectName: "load-failed"
                title: host.pageModel.hostTexts.failedHeading
                BodyText { text: host.pageModel.hostTexts.failedBody }
                actions: [
                    LinkButton {
                        objectName: "retry"
                        label: host.pageModel.hostTexts.retry
                        action: () => host.pageModel.retry()
                    }
                ]
            }
        }
    }

    // Opens the entry dialog; `done` gets the trimmed texts in label order at "Save" and answers "" or
    // why they were refused (the dialog then stays open); nothing is called when it is cancelled.
    function askFields(title, labels, done) {
        Kit.showDialog(host, askDialog, {
            title: title, labels: labels,
            cancelLabel: host.pageModel.hostTexts.cancel, saveLabel: host.pageModel.hostTexts.save,
            submit: (texts) => host.pageModel ? done(texts) : "" })
    }
    Component {
        id: askDialog
        AskFieldsDialog {}
    }
}
