import QtQuick
import Qt5Compat.GraphicalEffects
import Velomar

// The first screen of every run: the logo over the bokeh and ray layers, then the account check.
Rectangle {
    id: screen

    color: "#0A0A0A"

    SplashController {
        id: controller
    }

    SplashBokehLayer {
        anchors.fill: parent
    }

    SplashRayLayer {
        anchors.fill: parent
    }

    Item {
        id: logoGroup
        objectName: "splashLogo"
        anchors.centerIn: parent
        width: logo.implicitWidth + 160
        height: logo.implicitHeight + 160
        opacity: 0

        // Two red glows under the logo, the wider one fainter.
        Glow {
            anchors.fill: logo
            source: logo
            radius: 60
            samples: 121
            color: "#55CC0000"
            transparentBorder: true
        }
        Glow {
            anchors.fill: logo
            source: logo
            radius: 30
            samples: 61
            color: "#AACC0000"
            transparentBorder: true
        }
        Text {
            id: logo
            anchors.centerIn: parent
            text: "VELOMAR TV"
            color: "#CC0000"
            font.family: AppTheme.fontFamily
            font.pixelSize: 56
            font.weight: Font.Bold
            font.letterSpacing: 4
        }

        NumberAnimation {
            id: fade
            target: logoGroup
            property: "opacity"
            from: 0
            to: 1
            duration: 500
            easing.type: Easing.InQuad
            running: false
        }
    }

    Component.onCompleted: {
        fade.start()
        controller.start()
    }
}
