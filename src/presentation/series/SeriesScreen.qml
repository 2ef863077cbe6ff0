import QtQuick
import Velomar

// Route "/series": the series catalogue with "Recently Viewed".
CatalogueScreen {
    kind: "series"
}
