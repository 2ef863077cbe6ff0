import QtQuick
import QtQuick.Shapes
import Velomar

// Red spinning ring 56 across around a small dark disc with a faint play icon.
Item {
    width: 56
    height: 56

    Rectangle {
        anchors.centerIn: parent
        width: 40
        height: 40
        radius: 20
        color: AppTheme.scrim60
        VelomarIcon {
            anchors.centerIn: parent
            width: 20
            height: 20
            name: "play"
            color: AppTheme.glass35
        }
    }
    Shape {
        id: ring
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: AppTheme.primary
            strokeWidth: 3
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: 28
                centerY: 28
                radiusX: 26
                radiusY: 26
                startAngle: 0
                sweepAngle: 270
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: ring.visible
        }
    }
}
