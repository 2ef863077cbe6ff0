import QtQuick
import QtQuick.Controls.Basic
import Velomar

// The one window. C++ shows it (size, title, maximise) and then fills it: the application's
// screens once the stores are open, or the start-up error when they cannot be.
ApplicationWindow {
    id: window

    property string startupError: ""
    property url contentSource: ""

    visible: false
    color: AppTheme.screenBackground // from the very first frame
    title: "Velomar TV"
    font.family: AppTheme.fontFamily

    // The Basic style in the theme's dark colours.
    palette {
        window: AppTheme.background
        windowText: AppTheme.textPrimary
        base: AppTheme.surface
        alternateBase: AppTheme.card
        text: AppTheme.textPrimary
        button: AppTheme.surface
        buttonText: AppTheme.textPrimary
        brightText: AppTheme.textPrimary
        highlight: AppTheme.primary
        highlightedText: AppTheme.textOnPrimary
        placeholderText: AppTheme.textSecondary
        toolTipBase: AppTheme.surface
        toolTipText: AppTheme.textPrimary
        light: AppTheme.divider
        midlight: AppTheme.divider
        mid: AppTheme.divider
        dark: AppTheme.screenBackground
        shadow: "black"
        link: AppTheme.primary
    }

    Loader {
        id: content
        anchors.fill: parent
        active: window.startupError === "" && window.contentSource != ""
        source: window.contentSource
        focus: true
    }

    StartupErrorScreen {
        anchors.fill: parent
        visible: window.startupError !== ""
        error: window.startupError
    }
}
