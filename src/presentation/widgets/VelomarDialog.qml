import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Velomar

// The application's dialog frame: a modal box over a transparent backdrop with a title header, the
// caller's content in a scrolling area, and a footer with the confirm and cancel buttons. Confirm
// emits confirm() and leaves closing to the caller; cancel closes with no result.
//
//   VelomarDialog {
//       title: qsTranslate("AppStrings", "Time Format")
//       confirmLabel: qsTranslate("AppStrings", "Save")
//       cancelLabel: qsTranslate("AppStrings", "Cancel")
//       onConfirm: { store(); close() }
//       Column { ... }   // the content
//   }
Popup {
    id: dialog

    required property string title
    required property string confirmLabel
    required property string cancelLabel
    default property alias content: body.data

    signal confirm()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    width: Math.min(implicitWidth, parent ? parent.width * 0.8 : implicitWidth)
    height: Math.min(implicitHeight, parent ? parent.height * 0.8 : implicitHeight)
    implicitWidth: Math.max(360, body.childrenRect.width + 48)
    implicitHeight: header.height + body.childrenRect.height + 48 + footer.height

    T.Overlay.modal: Rectangle { color: "transparent" }

    background: Rectangle {
        color: AppTheme.dialog
        radius: AppTheme.dialogRadius
        border.width: 1
        border.color: AppTheme.primary50
    }

    // Content data rather than the content item, whose assignment is deferred: the frame's ids
    // are needed at once.
    contentData: ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            id: header
            Layout.fillWidth: true
            implicitHeight: headerText.implicitHeight + 32

            // Only the top corners are rounded: a rounded rectangle with its lower half squared off.
            Rectangle {
                anchors.fill: parent
                anchors.margins: 1
                radius: AppTheme.dialogRadius
                gradient: headerFill
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 1 }
                height: parent.height / 2
                gradient: headerFill
            }
            // Dark red at 50 % over the dialog's grey, pre-blended so the two halves may overlap.
            Gradient {
                id: headerFill
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: Qt.tint(AppTheme.dialog, AppTheme.secondary50) }
                GradientStop { position: 1.0; color: AppTheme.dialog }
            }
            Text {
                id: headerText
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 24; rightMargin: 24 }
                text: dialog.title
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 18
                font.bold: true
                elide: Text.ElideRight
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 24
            clip: true
            contentWidth: width
            contentHeight: body.childrenRect.height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            Item {
                id: body
                width: parent.width
                height: childrenRect.height
            }
        }

        Item {
            id: footer
            Layout.fillWidth: true
            implicitHeight: buttons.implicitHeight + 32

            // Only the bottom corners are rounded, as the header's top ones.
            Rectangle {
                anchors.fill: parent
                anchors.margins: 1
                radius: AppTheme.dialogRadius
                gradient: footerFill
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 1 }
                height: parent.height / 2
                gradient: footerFill
            }
            // Dark red and red at 30 % over the dialog's grey, pre-blended as in the header.
            Gradient {
                id: footerFill
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: Qt.tint(AppTheme.dialog, AppTheme.secondary30) }
                GradientStop { position: 1.0; color: Qt.tint(AppTheme.dialog, AppTheme.primary30) }
            }

            Row {
                id: buttons
                anchors.centerIn: parent
                spacing: 12
                DialogButton {
                    objectName: "dialogConfirm"
                    label: dialog.confirmLabel
                    onClicked: dialog.confirm()
                }
                DialogButton {
                    objectName: "dialogCancel"
                    label: dialog.cancelLabel
                    outlined: true
                    onClicked: dialog.close()
                }
            }
        }
    }
}
