import QtQuick
import QtQuick.Shapes

// A 56 px ring: the share done, or a turning arc while nothing is known.
Item {
    id: ring
    property real progress: 0
    width: 56
    height: 56

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Qt.rgba(0.957, 0.953, 0.937, 0.2)
            strokeWidth: 3
            fillColor: "transparent"
            PathAngleArc { centerX: 28; centerY: 28; radiusX: 26.5; radiusY: 26.5; startAngle: 0; sweepAngle: 360 }
        }
    }
    Shape {
        anchors.fill: parent
        RotationAnimator on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite; running: ring.visible && ring.progress <= 0 }
        ShapePath {
            strokeColor: "#F4F3EF"
            strokeWidth: 3
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: 28; centerY: 28; radiusX: 26.5; radiusY: 26.5
                startAngle: -90
                sweepAngle: ring.progress > 0 ? 360 * ring.progress : 90
            }
        }
    }
}
