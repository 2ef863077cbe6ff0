import QtQuick
import QtQuick.Controls.Basic
import Velomar

// A line of the series information block; hidden when it has no text. Cut short, it shows whole
// under the pointer.
Text {
    id: line
    width: parent ? parent.width : implicitWidth
    visible: text !== ""
    color: AppTheme.textSecondary
    wrapMode: Text.Wrap
    maximumLineCount: 1
    elide: Text.ElideRight
    font.family: AppTheme.fontFamily
    font.pixelSize: 13

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && line.truncated
    ToolTip.text: line.text
    ToolTip.delay: 500
}
