pragma Singleton
import QtQuick

// The one visual theme: dark, red and black. Everything not named here keeps the Basic style's
// dark palette (set on the window).
QtObject {
    // Draws Latin and, through the system's font fallback, Arabic (fonts-noto-core).
    readonly property string fontFamily: "Noto Sans"

    readonly property color primary: "#CC0000"
    readonly property color secondary: "#8B0000"
    readonly property color error: "#FF3333"
    readonly property color textOnPrimary: "black" // "on…" names read as signal handlers in QML
    readonly property color textOnSurface: "white"
    readonly property color surface: "#1A1A1A"
    readonly property color background: "#121212"
    readonly property color screenBackground: "#0A0A0A"
    readonly property color divider: "#2A2A2A"
    readonly property color card: "#1C1C1C"
    readonly property int cardRadius: 8
    readonly property color dialog: "#1A1A1A"
    readonly property int dialogRadius: 12
    readonly property color textPrimary: "white"
    readonly property color textSecondary: "#B0B0B0"

    // Screen title bars: transparent, white icons, white bold 20.
    readonly property color appBarBackground: "transparent"
    readonly property font appBarTitle: Qt.font({ family: fontFamily, pixelSize: 20, bold: true })
    readonly property color appBarTitleColor: "white"

    readonly property font titleLarge: Qt.font({ family: fontFamily, pixelSize: 32, bold: true })
    readonly property color titleLargeColor: primary
    readonly property font titleMedium: Qt.font({ family: fontFamily, pixelSize: 20, bold: true })
    readonly property color titleMediumColor: "white"
    readonly property font titleSmall: Qt.font({ family: fontFamily, pixelSize: 16, bold: true })
    readonly property color titleSmallColor: "white"
    readonly property font bodyLarge: Qt.font({ family: fontFamily, pixelSize: 14, weight: Font.Medium })
    readonly property color bodyLargeColor: "white"
    readonly property font bodyMedium: Qt.font({ family: fontFamily, pixelSize: 13 })
    readonly property color bodyMediumColor: "#B0B0B0"
    readonly property font labelSmall: Qt.font({ family: fontFamily, pixelSize: 12 })
    readonly property color labelSmallColor: "#B0B0B0"

    // Text input fields: filled white, no border line.
    readonly property color inputFill: "white"
    readonly property int inputRadius: 8
    readonly property int inputPaddingH: 16
    readonly property int inputPaddingV: 14
    readonly property color inputHint: "grey"
    readonly property int inputHintSize: 14
    readonly property color inputIcon: "grey"

    // Check boxes.
    readonly property color checkBoxChecked: primary
    readonly property color checkBoxOutline: "#B0B0B0"
    readonly property int checkBoxOutlineWidth: 2
    readonly property int checkBoxRadius: 4
}
