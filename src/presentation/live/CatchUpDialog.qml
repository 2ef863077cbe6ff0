pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Velomar

// The past programmes of one channel that the server keeps as recordings; a row plays in the
// player screen, which returns to "/live". The guide loads each time the dialog opens.
//
//   CatchUpDialog { id: catchUp; streamId: channel.streamId; onChosen: livePlayer.pause() }
//   catchUp.open()
Popup {
    id: dialog

    property double streamId: 0 // ids reach past 32 bits on real panels
    // Sent just before a programme plays, so the caller can pause its own player.
    signal chosen()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: parent ? parent.width * 0.6 : 600
    height: parent ? parent.height * 0.7 : 500
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0

    T.Overlay.modal: Rectangle { color: AppTheme.scrim60 }

    onAboutToShow: controller.loadCatchUp()

    function choose(index) {
        dialog.chosen()
        dialog.close()
        controller.openPlayer(index)
    }

    CatchUpController {
        id: controller
        // Qt 6.4's linter has no type for 64-bit integer properties.
        streamId: dialog.streamId // qmllint disable type
    }

    background: Rectangle {
        color: AppTheme.dialog
        radius: AppTheme.dialogRadius
        border.width: 1
        border.color: AppTheme.primary50
    }

    // Content data rather than the content item, whose assignment is deferred: the ids inside are
    // needed at once.
    contentData: Item {
        anchors.fill: parent
        Item {
            id: header
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 60

            Rectangle {
                anchors.fill: parent
                anchors.margins: 1
                radius: AppTheme.dialogRadius
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: Qt.tint(AppTheme.dialog, AppTheme.secondary50) }
                    GradientStop { position: 1.0; color: AppTheme.dialog }
                }
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: AppTheme.divider
            }
            VelomarIcon {
                id: historyIcon
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                name: "history"
                color: AppTheme.primary
            }
            Text {
                anchors.left: historyIcon.right
                anchors.leftMargin: 12
                anchors.right: closeIcon.left
                anchors.verticalCenter: parent.verticalCenter
                text: qsTranslate("AppStrings", "Catch-Up Programs")
                color: "white"
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 18
                font.bold: true
            }
            VelomarIcon {
                color: "white"
                id: closeIcon
                objectName: "catchUpClose"
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                name: "close"
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8
                    onClicked: dialog.close()
                }
            }
        }

        Item {
            id: body
            anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }

            BusyIndicator {
                objectName: "catchUpLoading"
                anchors.centerIn: parent
                visible: controller.isLoading
                running: visible
                palette.dark: AppTheme.primary
            }

            Column {
                objectName: "catchUpError"
                onVisibleChanged: {
                    if (visible)
                        retryButton.forceActiveFocus()
                }
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 14
                visible: !controller.isLoading && controller.hasError

                VelomarIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 48
                    height: 48
                    name: "error_outline"
                    color: AppTheme.error
                }
                Text {
                    objectName: "catchUpErrorText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: controller.error
                    color: AppTheme.textSecondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    font: AppTheme.bodyMedium
                }
                DialogButton {
                    id: retryButton
                    objectName: "catchUpRetry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: qsTranslate("AppStrings", "Retry")
                    onClicked: controller.loadCatchUp()
                }
            }

            Text {
                objectName: "catchUpEmpty"
                anchors.centerIn: parent
                visible: !controller.isLoading && !controller.hasError && controller.listings.count === 0
                text: qsTranslate("AppStrings", "No past programs available")
                color: AppTheme.textSecondary
                font: AppTheme.bodyLarge
            }

            ListView {
                id: list
                objectName: "catchUpList"
                anchors.fill: parent
                anchors.margins: 8
                visible: !controller.isLoading && !controller.hasError && controller.listings.count > 0
                clip: true
                model: controller.listings
                boundsBehavior: Flickable.StopAtBounds
                // The keyboard starts on the newest programme: arrows move, Enter plays.
                focus: true
                onVisibleChanged: {
                    if (visible) {
                        currentIndex = 0
                        forceActiveFocus()
                    }
                }
                Keys.onReturnPressed: dialog.choose(currentIndex)
                Keys.onEnterPressed: dialog.choose(currentIndex)
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                delegate: Rectangle {
                    id: row
                    required property string title
                    required property string date
                    required property string span
                    required property int index
                    objectName: "catchUpRow_" + index
                    width: list.width
                    height: 64
                    radius: 8
                    color: rowTap.pressed ? AppTheme.primary25
                                          : (rowTap.containsMouse ? AppTheme.glass06 : "transparent")
                    border.width: list.activeFocus && row.ListView.isCurrentItem ? 2 : 0
                    border.color: AppTheme.primary

                    VelomarIcon {
                        id: playIcon
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 30
                        height: 30
                        name: "play_circle_outline"
                        color: AppTheme.primary
                    }
                    Column {
                        anchors.left: playIcon.right
                        anchors.leftMargin: 14
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Text {
                            width: parent.width
                            text: row.title
                            color: "white"
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: AppTheme.bodyLarge
                        }
                        Text {
                            width: parent.width
                            text: row.date + "  " + row.span
                            color: AppTheme.textSecondary
                            font: AppTheme.labelSmall
                        }
                    }
                    Rectangle {
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 56 }
                        height: 1
                        color: AppTheme.divider
                    }
                    MouseArea {
                        id: rowTap
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: dialog.choose(row.index)
                    }
                }
            }
        }
    }
}
