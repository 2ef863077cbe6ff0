import Velomar

// Picks the desktop's layout or the TV's (larger, for a screen across the room).
PreferenceDialog {
    objectName: "SelectDeviceTypeDialog"
    setting: "deviceType"
}
