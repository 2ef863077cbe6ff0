pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Velomar

// Sets or changes the parental PIN: the current PIN (looked at only once one is set), the new one
// and its confirmation, all hidden; the first check that fails shows in red and nothing is stored.
VelomarDialog {
    id: dialog

    objectName: "parentalControlDialog"
    title: qsTranslate("AppStrings", "Parental Control")
    confirmLabel: qsTranslate("AppStrings", "OK")
    cancelLabel: qsTranslate("AppStrings", "Cancel")

    // Without a PIN there is no current one to ask for.
    property bool pinSet: false

    onOpened: {
        pinSet = PinHelper.hasPin()
        current.text = ""
        fresh.text = ""
        again.text = ""
        error.text = ""
        if (pinSet)
            current.forceActiveFocus()
        else
            fresh.forceActiveFocus()
    }
    onConfirm: {
        error.text = PinHelper.changePin(current.text, fresh.text, again.text)
        if (error.text === "") {
            dialog.close()
            MessageBar.show(qsTranslate("AppStrings", "PIN saved"), AppTheme.success, 2500)
        }
    }

    component PinField: Column {
        id: pinField
        required property string label
        property alias text: input.text
        function forceActiveFocus() { input.forceActiveFocus() }
        width: 320
        spacing: 6

        Text {
            text: pinField.label
            color: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
        TextField {
            id: input
            objectName: pinField.objectName + "Input"
            width: parent.width
            echoMode: TextInput.Password
            passwordCharacter: "\u2022"
            placeholderText: pinField.label
            inputMethodHints: Qt.ImhDigitsOnly
            onAccepted: dialog.confirm()
        }
    }

    Column {
        spacing: 14

        PinField {
            id: current
            objectName: "currentPin"
            visible: dialog.pinSet
            label: qsTranslate("AppStrings", "Current PIN")
            KeyNavigation.tab: fresh
        }
        PinField {
            id: fresh
            objectName: "newPin"
            label: qsTranslate("AppStrings", "New PIN")
        }
        PinField {
            id: again
            objectName: "confirmPin"
            label: qsTranslate("AppStrings", "Confirm PIN")
        }
        Text {
            id: error
            objectName: "parentalError"
            visible: text !== ""
            color: AppTheme.error
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
    }
}
