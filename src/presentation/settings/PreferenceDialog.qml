pragma ComponentBehavior: Bound
import QtQuick
import Velomar

// A preference dialog: the setting's options, one marked; a tap (or Up and Down) marks another,
// confirm stores it and closes, cancel closes and stores nothing. The rules are PreferenceChoice's.
VelomarDialog {
    id: dialog

    required property string setting

    title: choice.title
    confirmLabel: choice.confirmLabel
    cancelLabel: choice.cancelLabel

    onOpened: {
        choice.open()
        options.forceActiveFocus()
    }
    onConfirm: {
        choice.confirm()
        dialog.close()
    }

    PreferenceChoice {
        id: choice
        setting: dialog.setting
    }

    Column {
        id: options
        objectName: "preferenceOptions"
        width: 320
        focus: true

        Keys.onUpPressed: choice.step(-1)
        Keys.onDownPressed: choice.step(1)
        Keys.onReturnPressed: dialog.confirm()
        Keys.onEnterPressed: dialog.confirm()

        Repeater {
            model: choice.labels
            delegate: Item {
                id: option
                required property int index
                required property string modelData
                readonly property bool marked: index === choice.selectedIndex
                objectName: "preferenceOption_" + index
                width: options.width
                height: 52

                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: option.marked && options.activeFocus ? AppTheme.glass06 : "transparent"
                }
                // Rings lead the row (time format); squares end it.
                Rectangle {
                    id: marker
                    anchors.verticalCenter: parent.verticalCenter
                    x: choice.rings ? 8 : parent.width - width - 8
                    width: choice.rings ? 20 : 24
                    height: width
                    radius: choice.rings ? width / 2 : 6
                    color: option.marked && !choice.rings ? AppTheme.primary : "transparent"
                    border.width: 2
                    border.color: option.marked ? AppTheme.primary : AppTheme.textSecondary

                    Rectangle {
                        anchors.centerIn: parent
                        visible: choice.rings && option.marked
                        width: 10
                        height: 10
                        radius: 5
                        color: AppTheme.primary
                    }
                    VelomarIcon {
                        anchors.centerIn: parent
                        visible: !choice.rings && option.marked
                        width: 18
                        height: 18
                        name: "check"
                        color: "white"
                    }
                }
                Text {
                    anchors { verticalCenter: parent.verticalCenter; left: parent.left; leftMargin: choice.rings ? 40 : 8 }
                    text: option.modelData
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                }
                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 1
                    color: AppTheme.divider
                }
                TapHandler { onTapped: choice.select(option.index) }
            }
        }
    }
}
