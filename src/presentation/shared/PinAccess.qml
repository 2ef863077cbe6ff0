import QtQuick
import QtQuick.Controls.Basic
import Velomar

// The parental gate of a screen: check(name, allowed) runs allowed() at once when the name is not
// restricted or no PIN is set, after the right PIN otherwise; a refusal runs nothing.
//
//   PinAccess { id: pinAccess }
//   pinAccess.check(category.name, () => LiveProvider.selectCategory(category.id))
Item {
    id: access

    property var pending: null

    function check(name, allowed) {
        if (!PinHelper.needsPin(name)) {
            allowed()
            return
        }
        pending = allowed
        pinField.text = ""
        dialog.open()
    }

    VelomarDialog {
        id: dialog
        objectName: "pinDialog"
        title: qsTranslate("AppStrings", "Restricted Content")
        confirmLabel: qsTranslate("AppStrings", "OK")
        cancelLabel: qsTranslate("AppStrings", "Cancel")

        onOpened: pinField.forceActiveFocus()
        onClosed: access.pending = null
        onConfirm: {
            if (!PinHelper.validatePIN(pinField.text)) {
                MessageBar.show(qsTranslate("AppStrings", "Incorrect PIN"), AppTheme.primary, 4000)
                return
            }
            const allowed = access.pending
            access.pending = null
            MessageBar.hide() // an earlier "Incorrect PIN" is no longer true
            dialog.close()
            if (allowed)
                allowed()
        }

        Column {
            width: 320
            spacing: 20

            Text {
                width: parent.width
                text: qsTranslate("AppStrings", "Enter Parental PIN to access this content.")
                color: AppTheme.textPrimary
                font: AppTheme.bodyLarge
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }

            TextField {
                id: pinField
                objectName: "pinField"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 200
                echoMode: TextInput.Password
                passwordCharacter: "\u2022"
                placeholderText: "\u2022\u2022\u2022\u2022"
                placeholderTextColor: AppTheme.textSecondary
                maximumLength: 4
                inputMethodHints: Qt.ImhDigitsOnly
                horizontalAlignment: TextInput.AlignHCenter
                color: AppTheme.textPrimary
                font.family: AppTheme.fontFamily
                font.pixelSize: 28
                font.letterSpacing: 12
                background: Rectangle {
                    color: AppTheme.surface
                    radius: AppTheme.inputRadius
                    border.width: 1
                    border.color: pinField.activeFocus ? AppTheme.primary : AppTheme.divider
                }
                Keys.onReturnPressed: dialog.confirm()
                Keys.onEnterPressed: dialog.confirm()
            }
        }
    }
}
