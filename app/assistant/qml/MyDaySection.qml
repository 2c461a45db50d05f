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

    // Opens the entry dialog; `done` gets the trimmed texts in label order, and nothing is called when
    // the dialog is cancelled or dismissed.
    function askFields(title, labels, done) {
        const route = Kit.showDialog(host, askDialog, {
            title: title, labels: labels,
            cancelLabel: host.pageModel.hostTexts.cancel, saveLabel: host.pageModel.hostTexts.save })
        if (route) route.finished.connect((answer) => { if (Array.isArray(answer) && host.pageModel) done(answer) })
    }
    Component {
        id: askDialog
        AskFieldsDialog {}
    }
}
