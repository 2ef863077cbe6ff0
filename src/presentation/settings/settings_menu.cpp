/*
 * Works out the settings screen's version text, button sizes and arrow-key targets from the
 * arguments alone, keeping no state. Buttons are numbered from 0, row by row.
 */
#include "presentation/settings/settings_menu.h"

#include "core/constants/app_version.h"

#include <algorithm>

QString SettingsMenu::versionLine() {
    return QStringLiteral("Velomar TV ") + QString::fromLatin1(AppVersion::kVersion);
}

QSizeF SettingsMenu::buttonSize(const QString &deviceType, double screenWidth) {
    if (deviceType == u"tv")
        return {180, 140};
    return screenWidth >= 600 ? QSizeF(160, 120) : QSizeF(130, 100);
}

// An empty grid or an index outside it leads to button 0.
int SettingsMenu::neighbour(int index, int key, int perRow, int count) {
    if (count <= 0 || index < 0 || index >= count)
        return 0;
    // Keeps the divisions below from dividing by zero.
    perRow = std::max(1, perRow);
    const int column = index % perRow;
    switch (key) {
    case Qt::Key_Left:
        return column > 0 ? index - 1 : index;
    case Qt::Key_Right:
        return column < perRow - 1 && index + 1 < count ? index + 1 : index;
    case Qt::Key_Up:
        return index - perRow >= 0 ? index - perRow : index;
    case Qt::Key_Down:
        // Into a shorter last row: its last button when the one below is missing.
        if (index + perRow < count)
            return index + perRow;
        // With 7 buttons in rows of 3, Down from 4 finds no button 7, but the next row starts at
        // 6, so it goes to 6. From 6 the next row would start at 9, so it stays.
        return (index / perRow + 1) * perRow < count ? count - 1 : index;
    default:
        return index;
    }
}
