// Posters, backdrops, logos and stills: a coloured picture with the title on it, as PNG.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

QByteArray renderImage(const QString &title, const QString &caption, QSize size, quint64 colourSeed);
