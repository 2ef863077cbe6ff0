pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velomar

// The hero's text block: its name on one line (shrunk to fit), the genre badges and the rating,
// "Watch Now" and "Details", and a dot per featured title (the one shown is a red bar).
ColumnLayout {
    id: info

    required property string name
    required property var genres // list of upper-cased genre texts
    required property real rating // 0: no rating pill
    required property int count
    required property int index
    property Item downTarget: null // where Down from the buttons leads
    signal watch()
    signal details()
    signal select(int index)

    function focusButtons() {
        watchButton.forceActiveFocus()
    }
    function focusLast() {
        detailsButton.forceActiveFocus()
    }

    spacing: 14

    Text {
        objectName: "heroName"
        Layout.fillWidth: true
        text: info.name
        color: "white"
        font.family: AppTheme.fontFamily
        font.pixelSize: 44
        font.bold: true
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 18
        maximumLineCount: 1
        elide: Text.ElideRight
        style: Text.Raised
        styleColor: AppTheme.scrim50
    }

    Item {
        Layout.fillWidth: true
        implicitHeight: 22
        visible: info.genres.length > 0 || info.rating > 0
        clip: true

        Row {
            spacing: 8

            Repeater {
                model: info.genres
                delegate: MetaBadge {
                    required property string modelData
                    text: modelData
                }
            }
            RatingBadge {
                objectName: "heroRating"
                visible: info.rating > 0
                rating: info.rating
                implicitHeight: 22
            }
        }
    }

    Row {
        spacing: 12
        Layout.topMargin: 6

        RedGradientButton {
            id: watchButton
            objectName: "heroWatch"
            width: 160
            height: 46
            iconName: "play_arrow"
            label: qsTranslate("AppStrings", "Watch Now")
            KeyNavigation.down: detailsButton
            onClicked: info.watch()
        }
        RedGradientButton {
            id: detailsButton
            objectName: "heroDetails"
            width: 140
            height: 46
            outlined: true
            iconName: "info"
            label: qsTranslate("AppStrings", "Details")
            KeyNavigation.up: watchButton
            KeyNavigation.down: info.downTarget
            onClicked: info.details()
        }
    }

    Row {
        objectName: "heroDots"
        spacing: 6
        Layout.topMargin: 4
        visible: info.count > 1

        Repeater {
            model: Math.min(info.count, 10)
            delegate: Rectangle {
                id: dot
                required property int index
                objectName: "heroDot_" + index
                readonly property bool current: index === info.index
                width: current ? 20 : 6
                height: 6
                radius: 3
                color: current ? AppTheme.primary : AppTheme.glass35
                Behavior on width { NumberAnimation { duration: 300 } }
                Behavior on color { ColorAnimation { duration: 300 } }

                TapHandler {
                    margin: 6
                    onTapped: info.select(dot.index)
                }
            }
        }
    }
}
