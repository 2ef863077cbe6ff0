import QtQuick
import Velomar

// The shared look of DialogButton and RedGradientButton: an outlined pill, or a horizontal
// gradient from dark red to red whose tap spreads a ripple from the press point.
Rectangle {
    id: pill

    property bool outlined: false
    property bool down: false
    property bool focused: false
    property point pressPoint: Qt.point(width / 2, height / 2)

    radius: outlined ? height / 2 : Math.min(25, height / 2)
    // Qt draws nothing for a fully transparent colour, gradient or not, so the filled look keeps
    // an opaque one under its gradient.
    color: outlined ? "transparent" : AppTheme.primary
    border.width: outlined ? 1.5 : (focused ? 1.5 : 0)
    border.color: outlined ? AppTheme.primary : "white"
    clip: true
    gradient: outlined ? null : fill

    Gradient {
        id: fill
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: AppTheme.secondary }
        GradientStop { position: 1.0; color: AppTheme.primary }
    }

    Rectangle {
        visible: pill.outlined && pill.down
        anchors.fill: parent
        radius: parent.radius
        color: AppTheme.primary20
    }

    Rectangle {
        id: ripple
        visible: !pill.outlined
        width: 0
        height: width
        radius: width / 2
        x: pill.pressPoint.x - width / 2
        y: pill.pressPoint.y - height / 2
        color: AppTheme.glass25
        opacity: 0
    }

    ParallelAnimation {
        id: spread
        NumberAnimation { target: ripple; property: "width"; from: 0; to: pill.width * 2.2; duration: 350; easing.type: Easing.OutQuad }
        NumberAnimation { target: ripple; property: "opacity"; from: 1; to: 0; duration: 450 }
    }

    onDownChanged: if (down && !outlined) spread.restart()
}
