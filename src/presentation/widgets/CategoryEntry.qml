import QtQuick

// A fixed entry of a CategoryPane, above the provider's categories ("All", "Favorite", the
// recent list). The screen says what it shows and what choosing it does.
QtObject {
    required property string name // the tile's object name
    required property string title
    property var count: undefined // a number, or undefined for none
    property bool selected: false
    signal chosen()
}
