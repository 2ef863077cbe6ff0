import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as GE
import Velomar

// The login screen's backdrop: a dark red glow in the centre, blurred red dots in the lower band
// (a fixed pattern, from LoginBackdrop) and a blurred red curve across the screen.
Item {
    id: decoration

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: decoration.width / 2
                centerY: decoration.height / 2
                focalX: centerX
                focalY: centerY
                centerRadius: 1.2 * Math.min(decoration.width, decoration.height)
                GradientStop { position: 0.0; color: AppTheme.backdropGlow }
                GradientStop { position: 1.0; color: AppTheme.screenBackground }
            }
            startX: 0; startY: 0
            PathLine { x: decoration.width; y: 0 }
            PathLine { x: decoration.width; y: decoration.height }
            PathLine { x: 0; y: decoration.height }
            PathLine { x: 0; y: 0 }
        }
    }

    Item {
        id: glowing
        anchors.fill: parent
        visible: false

        Repeater {
            model: LoginBackdrop.dots
            delegate: Rectangle {
                required property var modelData
                width: modelData.radius * 2
                height: width
                radius: width / 2
                x: modelData.x * decoration.width - modelData.radius
                y: modelData.y * decoration.height - modelData.radius
                color: AppTheme.primary
                opacity: modelData.opacity
            }
        }

        // From the left edge at 75 % of the height, through 60 % at the middle, to the right edge
        // at 75 %: a quadratic curve whose control point sits at 45 %.
        Shape {
            anchors.fill: parent
            opacity: 0.5
            ShapePath {
                strokeColor: AppTheme.primary
                strokeWidth: 2
                fillColor: "transparent"
                startX: 0
                startY: decoration.height * 0.75
                PathQuad {
                    x: decoration.width
                    y: decoration.height * 0.75
                    controlX: decoration.width / 2
                    controlY: decoration.height * 0.45
                }
            }
        }
    }

    GE.FastBlur {
        anchors.fill: parent
        source: glowing
        radius: 6
    }
}
