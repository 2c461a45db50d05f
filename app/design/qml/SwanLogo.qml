import QtQuick
import Orvel.Design

// The still swan mark with the product name as its label.
SwanMascot {
    mode: SwanMode.Still
    label: "Orvel"
}
