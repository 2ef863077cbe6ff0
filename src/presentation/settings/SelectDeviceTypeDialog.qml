import Velomar

// Picks TV or mobile layout.
PreferenceDialog {
    objectName: "SelectDeviceTypeDialog"
    setting: "deviceType"
}
