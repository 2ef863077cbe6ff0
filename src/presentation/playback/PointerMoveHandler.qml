import QtQuick

// Says when the pointer really moves over its item, as any desktop player shows its controls
// then. A pointer resting there is told again on every new frame, and again when the item moves
// or grows under it (full screen): neither is a move, so the position compared is the window's.
HoverHandler {
    id: hover

    signal moved()

    property point last: Qt.point(-1, -1)

    onPointChanged: {
        const p = hover.point.scenePosition
        if (hover.hovered && (Math.abs(p.x - last.x) > 2 || Math.abs(p.y - last.y) > 2)) {
            last = p
            hover.moved()
        }
    }
}
