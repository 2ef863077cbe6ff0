import Velomar

// Picks 12- or 24-hour clock times.
PreferenceDialog {
    objectName: "TimeFormatDialog"
    setting: "timeFormat"
}
