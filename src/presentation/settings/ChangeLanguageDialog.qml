import Velomar

// Picks the interface language.
PreferenceDialog {
    objectName: "ChangeLanguageDialog"
    setting: "language"
}
