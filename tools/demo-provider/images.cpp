/*
 * Draws a title, and a caption if there is one, over a diagonal two-colour gradient and returns
 * the picture as PNG bytes. The seed alone picks the colours, so the same seed keeps the same look
 * at any size.
 */
#include "images.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

QByteArray renderImage(const QString &title, const QString &caption, QSize size, quint64 colourSeed) {
    QImage image(size, QImage::Format_RGB32);
    {
        // The inner scope ends the painter before the image is saved below.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Seed 725 gives hue 5 here and hue 65 at the far corner.
        const int hue = int(colourSeed % 360);
        QLinearGradient g(0, 0, size.width(), size.height());
        g.setColorAt(0, QColor::fromHsv(hue, 180, 200));
        g.setColorAt(1, QColor::fromHsv((hue + 60) % 360, 200, 60));
        p.fillRect(image.rect(), g);
        const int margin = qMax(4, size.width() / 16);
        const QRect box = image.rect().adjusted(margin, margin, -margin, -margin);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(qMax(8, qMin(size.width(), size.height()) / 9));
        p.setFont(font);
        p.setPen(QColor(0, 0, 0, 160));
        p.drawText(box.translated(2, 2), Qt::AlignCenter | Qt::TextWordWrap, title);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, title);
        if (!caption.isEmpty()) {
            font.setBold(false);
            // Half the title's size: a 640x360 picture has a title of 360 / 9 = 40 pixels and a
            // caption of 20.
            font.setPixelSize(qMax(6, font.pixelSize() / 2));
            p.setFont(font);
            p.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, caption);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}
