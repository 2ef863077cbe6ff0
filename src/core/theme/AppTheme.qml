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
    readonly property color bodyMediumColor: textSecondary
    readonly property font labelSmall: Qt.font({ family: fontFamily, pixelSize: 12 })
    readonly property color labelSmallColor: textSecondary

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
    readonly property color checkBoxOutline: textSecondary
    readonly property int checkBoxOutlineWidth: 2
    readonly property int checkBoxRadius: 4

    // Black laid over a picture or a screen, named by how much it hides (percent): the dark of
    // badges and panels on video, modal dims, the shade of backdrop gradients.
    readonly property color scrim20: Qt.rgba(0, 0, 0, 0.2)
    readonly property color scrim30: Qt.rgba(0, 0, 0, 0.3)
    readonly property color scrim45: Qt.rgba(0, 0, 0, 0.45)
    readonly property color scrim50: Qt.rgba(0, 0, 0, 0.5)
    readonly property color scrim55: Qt.rgba(0, 0, 0, 0.55)
    readonly property color scrim60: Qt.rgba(0, 0, 0, 0.6)
    readonly property color scrim70: Qt.rgba(0, 0, 0, 0.7)
    readonly property color scrim72: Qt.rgba(0, 0, 0, 0.72)
    readonly property color scrim75: Qt.rgba(0, 0, 0, 0.75)
    readonly property color scrim80: Qt.rgba(0, 0, 0, 0.8)
    readonly property color scrim85: Qt.rgba(0, 0, 0, 0.85)
    readonly property color scrim92: Qt.rgba(0, 0, 0, 0.92)

    // White at low strength, the glass of the dark screens: hover and focus fills of rows and
    // buttons (4 to 28), hairline borders and separators (15 to 25), tracks and dots (30, 35).
    readonly property color glass04: Qt.rgba(1, 1, 1, 0.04)
    readonly property color glass05: Qt.rgba(1, 1, 1, 0.05)
    readonly property color glass06: Qt.rgba(1, 1, 1, 0.06)
    readonly property color glass08: Qt.rgba(1, 1, 1, 0.08)
    readonly property color glass10: Qt.rgba(1, 1, 1, 0.1)
    readonly property color glass12: Qt.rgba(1, 1, 1, 0.12)
    readonly property color glass14: Qt.rgba(1, 1, 1, 0.14)
    readonly property color glass15: Qt.rgba(1, 1, 1, 0.15)
    readonly property color glass16: Qt.rgba(1, 1, 1, 0.16)
    readonly property color glass18: Qt.rgba(1, 1, 1, 0.18)
    readonly property color glass20: Qt.rgba(1, 1, 1, 0.2)
    readonly property color glass22: Qt.rgba(1, 1, 1, 0.22)
    readonly property color glass25: Qt.rgba(1, 1, 1, 0.25)
    readonly property color glass26: Qt.rgba(1, 1, 1, 0.26)
    readonly property color glass28: Qt.rgba(1, 1, 1, 0.28)
    readonly property color glass30: Qt.rgba(1, 1, 1, 0.3)
    readonly property color glass35: Qt.rgba(1, 1, 1, 0.35)
    readonly property color glass45: Qt.rgba(1, 1, 1, 0.45)
    // The played part's track of the seek bar.
    readonly property color progressTrack: Qt.rgba(1, 1, 1, 0.85)
    // Secondary text over video and backdrops, where the grey of textSecondary would be lost.
    readonly property color textSoft: Qt.rgba(1, 1, 1, 0.85)
    readonly property color textMuted: Qt.rgba(1, 1, 1, 0.7)
    readonly property color textFaint: Qt.rgba(1, 1, 1, 0.6)

    // The primary red at lower strength (percent): selection fills (12 to 25), the borders of
    // dialogs and panels (30 to 70), a chosen favourite group (85).
    readonly property color primary12: Qt.rgba(0.8, 0, 0, 0.12)
    readonly property color primary15: Qt.rgba(0.8, 0, 0, 0.15)
    readonly property color primary20: Qt.rgba(0.8, 0, 0, 0.2)
    readonly property color primary25: Qt.rgba(0.8, 0, 0, 0.25)
    readonly property color primary30: Qt.rgba(0.8, 0, 0, 0.3)
    readonly property color primary35: Qt.rgba(0.8, 0, 0, 0.35)
    readonly property color primary45: Qt.rgba(0.8, 0, 0, 0.45)
    readonly property color primary50: Qt.rgba(0.8, 0, 0, 0.5)
    readonly property color primary55: Qt.rgba(0.8, 0, 0, 0.55)
    readonly property color primary60: Qt.rgba(0.8, 0, 0, 0.6)
    readonly property color primary70: Qt.rgba(0.8, 0, 0, 0.7)
    readonly property color primary85: Qt.rgba(0.8, 0, 0, 0.85)
    // The dark red at lower strength: the tint of dialog headers and settings buttons, borders.
    readonly property color secondary30: Qt.rgba(0x8B / 255, 0, 0, 0.3)
    readonly property color secondary40: Qt.rgba(0x8B / 255, 0, 0, 0.4)
    readonly property color secondary50: Qt.rgba(0x8B / 255, 0, 0, 0.5)
    readonly property color secondary55: Qt.rgba(0x8B / 255, 0, 0, 0.55)
    readonly property color secondary80: Qt.rgba(0x8B / 255, 0, 0, 0.8)

    // Ratings: the star, and the outlined badge around a score.
    readonly property color rating: "#FFC107"
    readonly property color ratingBorder: Qt.rgba(1, 0.76, 0.03, 0.7)
    readonly property color ratingFill: Qt.rgba(1, 0.76, 0.03, 0.15)

    // A message that reports success (the message bar's background).
    readonly property color success: "#2E7D32"
    // The "Active" badge of the playlist in use.
    readonly property color activeBadgeText: "#4CAF50"
    readonly property color activeBadgeFill: Qt.rgba(0.3, 0.8, 0.3, 0.2)

    // Movie and series details: the backdrop before its picture arrives.
    readonly property color detailBackground: "#0D1B2A"
    // The live player's error panel, nearly opaque over the last frame.
    readonly property color errorPanel: "#E6111111"
    // Dark grey panels over video or a blurred backdrop: the stream's format badge, the account card.
    readonly property color formatBadge: Qt.rgba(0.1, 0.1, 0.1, 0.85)
    readonly property color accountCard: Qt.rgba(0.1, 0.1, 0.1, 0.92)
    // The sign-in card under its red top.
    readonly property color loginCard: Qt.rgba(0x1A / 255, 0x1A / 255, 0x1A / 255, 0.95)
    readonly property color loginButton: "#333333"
    // The search box's outline in the top bar: textSecondary at half strength.
    readonly property color searchOutline: Qt.rgba(0xB0 / 255, 0xB0 / 255, 0xB0 / 255, 0.5)

    // Backdrops drawn as gradients: the red glow behind sign-in and account, home's backdrop
    // before a movie's picture, the player's error screen, the foot of home's blocks.
    readonly property color backdropGlow: "#1A0000"
    readonly property color homeBackdropCentre: "#1A0A0A"
    readonly property color homeBackdropMiddle: "#0A0505"
    readonly property color errorBackdropTop: "#1A0505"
    readonly property color errorBackdropMiddle: "#0D0D0D"
    readonly property color errorBackdropBottom: "#050505"
    readonly property color navBlockFoot: Qt.rgba(0.35, 0, 0, 0.35)
    // The two glows of the splash's title: wide and faint, then close and strong.
    readonly property color splashGlowWide: "#55CC0000"
    readonly property color splashGlowClose: "#AACC0000"
}
