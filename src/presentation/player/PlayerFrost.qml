import QtQuick
import Velomar
import Qt5Compat.GraphicalEffects

// A blurred copy of what lies under the item in `source`, darkened: the frosted glass of the
// panels. Without a source it is only the dark tint.
Item {
    id: frost
    property Item source: null
    property color tint: AppTheme.scrim75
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
