import QtQuick
import Velomar

// Route "/movies": the movies catalogue with "Resume Watching".
CatalogueScreen {
    kind: "movies"
}
