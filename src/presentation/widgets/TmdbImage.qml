import QtQuick
import QtQuick.Controls.Basic
import Velomar

// The metadata poster or backdrop of a title, with the provider's picture shown until it arrives
// or when there is none; a dark box with the film or television icon when nothing can be shown.
// Pictures load through the network image cache and fill the box (cover).
Item {
    id: view

    property string title: ""
    property string fallbackUrl: ""
    property bool isMovie: true
    property bool isBackdrop: false
    property bool showsRating: false // cards: also look up the metadata rating
    property real fallbackRating: 0 // the provider's, while the metadata has none
    property bool plain: false // no placeholder or error view: what lies behind shows instead
    readonly property alias currentUrl: artwork.currentUrl
    readonly property alias rating: artwork.rating
    // Pictures are decoded at the size shown (rounded up, so a resize rarely reloads them): a grid
    // of thousands of posters must not hold full-size copies.
    readonly property int decodeWidth: Math.ceil(width / 64) * 64
    readonly property int decodeHeight: Math.ceil(height / 64) * 64
    readonly property bool failed: picture.status === Image.Error
                                  || (artwork.currentUrl === "" && !artwork.looking)

    clip: true

    MetadataArtwork {
        id: artwork
        title: view.title
        fallbackUrl: view.fallbackUrl
        isMovie: view.isMovie
        isBackdrop: view.isBackdrop
        showsRating: view.showsRating
        fallbackRating: view.fallbackRating
    }

    // While the metadata picture loads: the provider's picture, else the placeholder.
    Image {
        id: provider
        objectName: "fallbackPicture"
        anchors.fill: parent
        visible: picture.status !== Image.Ready && artwork.currentUrl !== view.fallbackUrl
                 && view.fallbackUrl !== ""
        source: visible ? view.fallbackUrl : ""
        sourceSize.width: view.decodeWidth
        sourceSize.height: view.decodeHeight
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
    }

    Rectangle {
        objectName: "placeholder"
        anchors.fill: parent
        visible: !view.plain && !provider.visible && ((artwork.currentUrl === "" && artwork.looking)
                                        || (artwork.currentUrl !== "" && picture.status === Image.Loading))
        color: AppTheme.card

        BusyIndicator {
            anchors.centerIn: parent
            width: 28
            height: 28
            running: parent.visible
            palette.dark: AppTheme.primary
        }
    }

    Image {
        id: picture
        objectName: "picture"
        anchors.fill: parent
        source: artwork.currentUrl
        sourceSize.width: view.decodeWidth
        sourceSize.height: view.decodeHeight
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        opacity: status === Image.Ready ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }

    Rectangle {
        objectName: "errorView"
        anchors.fill: parent
        visible: view.failed && !view.plain
        color: AppTheme.card

        VelomarIcon {
            anchors.centerIn: parent
            name: view.isMovie ? "movie" : "tv"
            color: AppTheme.primary
            width: 48
            height: 48
        }
    }
}
