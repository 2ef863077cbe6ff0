import QtQuick
import Velomar

// The first screen of every run: the logo over the bokeh and ray layers, then the account check.
Rectangle {
    id: screen

    color: AppTheme.screenBackground

    // Set once the window has drawn this screen's first frame, from its background alone.
    property bool firstFrameDrawn: false
    Connections {
        target: screen.Window.window
        enabled: !screen.firstFrameDrawn
        function onFrameSwapped() { screen.firstFrameDrawn = true }
    }

    SplashController {
        id: controller
    }

    // The painted layers follow the first frame too, fading in: painting and uploading two
    // window-sized pictures would hold that frame back.
    Loader {
        anchors.fill: parent
        active: screen.firstFrameDrawn
        opacity: status === Loader.Ready ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300 } }
        sourceComponent: Item {
            SplashBokehLayer {
                anchors.fill: parent
            }
            SplashRayLayer {
                anchors.fill: parent
            }
        }
    }

    Item {
        id: logoGroup
        objectName: "splashLogo"
        anchors.centerIn: parent
        width: logo.implicitWidth + 160
        height: logo.implicitHeight + 160
        opacity: 0

        // The glows are made after the first frame: blurring them would hold that frame back, and
        // the logo fades in from nothing anyway.
        Loader {
            id: glowLoader
            anchors.fill: logo
            active: screen.firstFrameDrawn
            sourceComponent: SplashLogoGlow {}
        }
        Binding {
            target: glowLoader.item
            property: "source"
            value: logo
            when: glowLoader.item !== null
        }
        Text {
            id: logo
            anchors.centerIn: parent
            text: "VELOMAR TV"
            color: AppTheme.primary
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
