import Velomar

// Picks the player streams are handed to.
PreferenceDialog {
    objectName: "ExternalPlayersDialog"
    setting: "externalPlayer"
}
