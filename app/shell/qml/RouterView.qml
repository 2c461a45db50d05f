import QtQuick
import Orvel.Design
import Orvel.Shell

// The router's pages on the kit's page stack: pushed pages slide in and can be swiped back.
PageStackView {
    stack: Shell.pageStack
}
