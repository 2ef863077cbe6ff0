import QtQuick
import QtQuick.Controls.Basic
import Velomar

// The parental gate of a screen (its parent): check(name, allowed) runs allowed() at once when the
// name is not restricted or no PIN is set, after the right PIN otherwise; a refusal runs nothing.
// open(target, name) pushes a route target ({path, argument, name}) through the gate under that
// name (the target's own by default), and only while the screen is still the one shown: a PIN
// typed after leaving it opens nothing.
//
//   PinAccess { id: pinAccess }
//   pinAccess.check(category.name, () => LiveProvider.selectCategory(category.id))
//   pinAccess.open(target)
Item {
    id: access

    property var pending: null

    function open(target, name) {
        if (!target.path)
            return
        check(name !== undefined ? name : target.name, () => {
            if (access.parent.StackView.status === StackView.Active)
                AppRouter.push(target.path, target.argument)
        })
    }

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
