import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects
import Velomar

// The small parts of the player's controls and overlays. They are inline components, used as
// PlayerParts.GlassButton and so on, so that generic names such as ProgressBar do not shadow the
// Qt Quick Controls types of the same name in other screens.
QtObject {
    // Round translucent button of a given size with its icon at half that size.
    component GlassButton: Rectangle {
        id: glassButton
        required property string icon
        property int size: 36
        signal clicked()

        width: size
        height: size
        radius: size / 2
        color: tap.pressed ? Qt.rgba(1, 1, 1, 0.28) : Qt.rgba(1, 1, 1, 0.14)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.22)

        VelomarIcon {
            color: "white"
            anchors.centerIn: parent
            width: glassButton.size / 2
            height: glassButton.size / 2
            name: glassButton.icon
        }
        MouseArea {
            id: tap
            anchors.fill: parent
            onClicked: glassButton.clicked()
        }
    }

    // Round translucent button 64 across with a 38 icon; the caller's tap area surrounds it.
    component GlassIconButton: Rectangle {
        id: glassIconButton
        required property string icon
        width: 64
        height: 64
        radius: 32
        color: Qt.rgba(1, 1, 1, 0.16)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.25)

        VelomarIcon {
            color: "white"
            anchors.centerIn: parent
            width: 38
            height: 38
            name: glassIconButton.icon
        }
    }

    // Round translucent button 46 across with a 28 icon.
    component SeekButton: Rectangle {
        id: seekButton
        required property string icon
        signal clicked()
        width: 46
        height: 46
        radius: 23
        color: seekTap.pressed ? Qt.rgba(1, 1, 1, 0.26) : Qt.rgba(1, 1, 1, 0.12)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.2)

        VelomarIcon {
            color: "white"
            anchors.centerIn: parent
            width: 28
            height: 28
            name: seekButton.icon
        }
        MouseArea {
            id: seekTap
            anchors.fill: parent
            onClicked: seekButton.clicked()
        }
    }

    // Rounded dark pill with a short bold red text.
    component GlassPill: Rectangle {
        id: glassPill
        required property string text
        width: pillText.implicitWidth + 32
        height: pillText.implicitHeight + 16
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.72)
        border.width: 1
        border.color: Qt.rgba(0.8, 0, 0, 0.45)

        Text {
            id: pillText
            anchors.centerIn: parent
            text: glassPill.text
            color: AppTheme.primary
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            font.bold: true
        }
    }

    // Upright panel 44 × 180: an icon, a bar at the value (display only) and the value in percent.
    component VerticalSlider: Rectangle {
        id: verticalSlider
        required property string icon
        required property real value
        width: 44
        height: 180
        radius: 22
        color: Qt.rgba(0, 0, 0, 0.65)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.15)

        VelomarIcon {
            color: "white"
            id: sliderIcon
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 12
            width: 20
            height: 20
            name: verticalSlider.icon
        }
        Rectangle {
            id: track
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: sliderIcon.bottom
            anchors.bottom: valueText.top
            anchors.topMargin: 10
            anchors.bottomMargin: 10
            width: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.25)
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                radius: 2
                height: parent.height * Math.max(0, Math.min(1, verticalSlider.value))
                color: AppTheme.primary
            }
        }
        Text {
            id: valueText
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            text: Math.round(verticalSlider.value * 100)
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            font.bold: true
        }
    }

    // Horizontal slider 0 to 1: red track on white, white thumb; thicker while seeking.
    component ProgressBar: Item {
        id: progressBar
        required property real value
        required property bool seeking
        signal dragStarted(real value)
        signal dragChanged(real value)
        signal dragEnded()

        readonly property real clamped: Math.max(0, Math.min(1, value))
        readonly property real trackHeight: seeking ? 5 : 3
        readonly property real thumbRadius: seeking ? 8 : 5

        implicitHeight: 24

        function valueAt(x) { return Math.max(0, Math.min(1, x / width)) }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: progressBar.trackHeight
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.85)
            Rectangle {
                width: parent.width * progressBar.clamped
                height: parent.height
                radius: height / 2
                color: AppTheme.primary
            }
        }
        Rectangle {
            x: progressBar.width * progressBar.clamped - width / 2
            anchors.verticalCenter: parent.verticalCenter
            width: progressBar.thumbRadius * 2
            height: width
            radius: width / 2
            color: "white"
        }
        MouseArea {
            objectName: "progressArea"
            anchors.fill: parent
            anchors.topMargin: -8
            anchors.bottomMargin: -8
            preventStealing: true
            onPressed: (mouse) => progressBar.dragStarted(progressBar.valueAt(mouse.x))
            onPositionChanged: (mouse) => { if (pressed) progressBar.dragChanged(progressBar.valueAt(mouse.x)) }
            onReleased: progressBar.dragEnded()
            onCanceled: progressBar.dragEnded()
        }
    }

    // Small icon and the title in upper case, red, with spaced letters.
    component SectionHeader: Row {
        id: sectionHeader
        required property string icon
        required property string title
        spacing: 8
        VelomarIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            name: sectionHeader.icon
            color: AppTheme.primary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: sectionHeader.title.toUpperCase()
            color: AppTheme.primary
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            font.bold: true
            font.letterSpacing: 1.5
        }
    }

    // A circle icon and a track's label.
    component TrackTile: Rectangle {
        id: trackTile
        required property string label
        signal clicked()
        height: 44
        radius: 8
        color: tileTap.pressed ? Qt.rgba(0.8, 0, 0, 0.25) : (tileTap.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : "transparent")

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            VelomarIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                name: "circle"
                color: "#B0B0B0"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: trackTile.width - 54
                text: trackTile.label
                color: "white"
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }
        }
        MouseArea {
            id: tileTap
            anchors.fill: parent
            hoverEnabled: true
            onClicked: trackTile.clicked()
        }
    }

    // An icon and a text, outlined (transparent, light border) or filled red.
    component ActionButton: Rectangle {
        id: actionButton
        required property string icon
        required property string text
        property bool filled: false
        signal clicked()
        width: actionRow.implicitWidth + 40
        height: 46
        radius: 23
        color: filled ? (actionTap.pressed ? AppTheme.secondary : AppTheme.primary)
                      : (actionTap.pressed ? Qt.rgba(1, 1, 1, 0.12) : "transparent")
        border.width: filled ? 0 : 1.5
        border.color: Qt.rgba(1, 1, 1, 0.45)

        Row {
            id: actionRow
            anchors.centerIn: parent
            spacing: 8
            VelomarIcon {
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                name: actionButton.icon
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: actionButton.text
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.bold: true
            }
        }
        MouseArea {
            id: actionTap
            anchors.fill: parent
            onClicked: actionButton.clicked()
        }
    }

    // Red spinning ring 56 across around a small dark disc with a faint play icon.
    component BufferingRing: Item {
        width: 56
        height: 56

        Rectangle {
            anchors.centerIn: parent
            width: 40
            height: 40
            radius: 20
            color: Qt.rgba(0, 0, 0, 0.6)
            VelomarIcon {
                anchors.centerIn: parent
                width: 20
                height: 20
                name: "play"
                color: Qt.rgba(1, 1, 1, 0.35)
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

    // A blurred copy of what lies under the item in `source`, darkened: the frosted glass of the
    // panels. Without a source it is only the dark tint.
    component Frost: Item {
        id: frost
        property Item source: null
        property color tint: Qt.rgba(0, 0, 0, 0.75)
        property real radius: 0

        ShaderEffectSource {
            id: behind
            anchors.fill: parent
            visible: false
            sourceItem: frost.source
            live: true
            // Read again when the frost is shown or its holder moves: mapToItem alone does not
            // follow the positions of ancestors.
            sourceRect: {
                void (frost.visible && frost.parent && frost.parent.x + frost.parent.y)
                return frost.source ? frost.mapToItem(frost.source, 0, 0, frost.width, frost.height)
                                    : Qt.rect(0, 0, 0, 0)
            }
        }
        FastBlur {
            id: blur
            anchors.fill: parent
            visible: false
            source: behind
            radius: 40
        }
        Rectangle {
            id: shape
            anchors.fill: parent
            radius: frost.radius
            visible: false
        }
        // The blur cut to the rounded shape.
        OpacityMask {
            anchors.fill: parent
            visible: frost.source !== null
            source: blur
            maskSource: shape
        }
        Rectangle {
            anchors.fill: parent
            radius: frost.radius
            color: frost.tint
        }
    }
}
