import QtQuick
import Qt5Compat.GraphicalEffects

// Two red glows under the splash logo, the wider one fainter.
Item {
    id: glows

    property Item source: null

    Glow {
        anchors.fill: parent
        source: glows.source
        radius: 60
        samples: 121
        color: "#55CC0000"
        transparentBorder: true
    }
    Glow {
        anchors.fill: parent
        source: glows.source
        radius: 30
        samples: 61
        color: "#AACC0000"
        transparentBorder: true
    }
}
