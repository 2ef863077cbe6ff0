import QtQuick
import Velomar

// A line of the series information block; hidden when it has no text.
Text {
    width: parent ? parent.width : implicitWidth
    visible: text !== ""
    color: AppTheme.textSecondary
    wrapMode: Text.Wrap
    maximumLineCount: 1
    elide: Text.ElideRight
    font.family: AppTheme.fontFamily
    font.pixelSize: 13
}
