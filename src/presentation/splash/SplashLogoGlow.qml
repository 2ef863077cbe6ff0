import QtQuick
import Velomar

// Two red glows under the splash logo, the wider one fainter; each reaches its radius past the
// text's edges.
Item {
    id: glows

    property Text source: null
    readonly property string text: glows.source ? glows.source.text : ""
    readonly property font font: glows.source ? glows.source.font : Qt.font({})

    SplashTextGlow {
        anchors.fill: parent
        anchors.margins: -60
        text: glows.text
        font: glows.font
        radius: 60
        color: AppTheme.splashGlowWide
    }
    SplashTextGlow {
        anchors.fill: parent
        anchors.margins: -30
        text: glows.text
        font: glows.font
        radius: 30
        color: AppTheme.splashGlowClose
    }
}
