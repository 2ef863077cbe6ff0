import QtQuick
import Velomar

// The logo text: "VELOMAR" in heavy red letters with a soft shadow and " TV" in thin white ones at
// 0.85 of the size.
Row {
    id: logo

    property int size: 25

    // A name reads the same way in every language.
    LayoutMirroring.enabled: false

    Text {
        text: "VELOMAR"
        color: AppTheme.primary
        font.family: AppTheme.fontFamily
        font.pixelSize: logo.size
        font.weight: Font.Black
        font.letterSpacing: 2
        style: Text.Raised
        styleColor: AppTheme.scrim60
    }
    Text {
        anchors.baseline: parent.children[0].baseline
        text: " TV"
        color: "white"
        font.family: AppTheme.fontFamily
        font.pixelSize: Math.round(logo.size * 0.85)
        font.weight: Font.Thin
        font.letterSpacing: 2
    }
}
