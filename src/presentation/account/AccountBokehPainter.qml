pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Velomar

// The account screen's backdrop: a radial glow from very dark red to the page colour, and 25 soft
// red dots over the lower half, always in the same places (a fixed seed).
Item {
    id: bokeh

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: bokeh.width / 2
                centerY: bokeh.height / 2
                focalX: centerX
                focalY: centerY
                centerRadius: 1.2 * Math.min(bokeh.width, bokeh.height)
                GradientStop { position: 0.0; color: AppTheme.backdropGlow }
                GradientStop { position: 1.0; color: AppTheme.screenBackground }
            }
            startX: 0; startY: 0
            PathLine { x: bokeh.width; y: 0 }
            PathLine { x: bokeh.width; y: bokeh.height }
            PathLine { x: 0; y: bokeh.height }
            PathLine { x: 0; y: 0 }
        }
    }

    Repeater {
        model: LoginBackdrop.pattern(25, 7, 0.5, 1.0, 0.15, 0.55)
        // A dot softened by two fainter halos around it.
        delegate: Item {
            id: dot
            required property var modelData
            x: modelData.x * bokeh.width
            y: modelData.y * bokeh.height
            opacity: modelData.opacity

            Repeater {
                model: [{ scale: 3, alpha: 0.12 }, { scale: 2, alpha: 0.3 }, { scale: 1, alpha: 1 }]
                delegate: Rectangle {
                    required property var modelData
                    readonly property real size: dot.modelData.radius * 2 * modelData.scale
                    x: -size / 2
                    y: -size / 2
                    width: size
                    height: size
                    radius: size / 2
                    color: AppTheme.primary
                    opacity: modelData.alpha
                }
            }
        }
    }
}
