pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Velomar

// A grid card of the movies and series screens: the poster (metadata first, the provider's as
// fallback), the metadata rating, a progress bar for a started movie, and the title. The card
// takes keyboard focus (Enter or Space opens it) and shows it with a red outline.
FocusScope {
    id: card

    property string title: ""
    property string imageUrl: ""
    property bool isMovie: true
    property real progress: 0 // 0..1; 0 shows no bar
    property bool restricted: false // of a restricted category: a lock, and the PIN to open
    property real providerRating: 0 // the badge's while the metadata has no rating
    signal tapped()

    implicitWidth: 150
    implicitHeight: 260
    activeFocusOnTab: true

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            card.tapped()
            event.accepted = true
        }
    }

    Item {
        id: pictureArea
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: titleText.top; bottomMargin: 6 }
        scale: card.activeFocus || hover.hovered ? 1.04 : 1.0
        Behavior on scale { NumberAnimation { duration: 150 } }

        Rectangle {
            id: frame
            anchors.fill: parent
            radius: AppTheme.cardRadius
            color: AppTheme.card
            layer.enabled: true
            layer.effect: GE.OpacityMask { maskSource: cornerMask }

            TmdbImage {
                id: poster
                objectName: "poster"
                anchors.fill: parent
                title: card.title
                fallbackUrl: card.imageUrl
                isMovie: card.isMovie
                showsRating: true
                fallbackRating: card.providerRating
            }

            RatingBadge {
                objectName: "ratingBadge"
                visible: poster.rating > 0
                rating: poster.rating
                anchors { left: parent.left; top: parent.top; margins: 6 }
            }

            Rectangle {
                objectName: "restrictedMark"
                visible: card.restricted
                anchors { right: parent.right; top: parent.top; margins: 6 }
                width: 26
                height: 26
                radius: 13
                color: AppTheme.scrim70
                VelomarIcon {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    name: "lock_outline"
                    color: AppTheme.primary
                }
            }

            Rectangle {
                objectName: "progressTrack"
                visible: card.progress > 0
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 4
                color: AppTheme.glass20

                Rectangle {
                    objectName: "progressFill"
                    width: parent.width * Math.min(1, card.progress)
                    height: parent.height
                    color: AppTheme.primary
                }
            }
        }

        Rectangle {
            id: cornerMask
            anchors.fill: parent
            radius: AppTheme.cardRadius
            visible: false
        }

        Rectangle {
            anchors.fill: parent
            radius: AppTheme.cardRadius
            color: "transparent"
            border.width: card.activeFocus ? 2 : 0
            border.color: AppTheme.primary
        }
    }

    Text {
        id: titleText
        objectName: "cardTitle"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 36
        text: card.title
        color: card.activeFocus ? "white" : AppTheme.textSecondary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignTop
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler {
        onTapped: {
            card.forceActiveFocus()
            card.tapped()
        }
    }
}
