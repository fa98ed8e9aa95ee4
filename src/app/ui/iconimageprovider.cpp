#include "iconimageprovider.h"

#include "assets.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPainter>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QUrlQuery>

namespace tovana {

namespace {

Q_LOGGING_CATEGORY(lcImages, "tovana.images")

// The size to draw: the requested one, a square when only one side is given.
QSize targetSize(const QSize &requested, int fallback)
{
    const int w = requested.width();
    const int h = requested.height();
    if (w > 0 && h > 0)
        return requested;
    if (w > 0)
        return {w, w};
    if (h > 0)
        return {h, h};
    return {fallback, fallback};
}

QImage transparentImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The fill is transparent so that pixels the SVG leaves undrawn show whatever lies behind the
    // Image.
    image.fill(Qt::transparent);
    return image;
}

// Draws `svg` centred in `size`, keeping its aspect ratio.
QImage renderSvg(const QByteArray &svg, const QSize &size)
{
    QImage image = transparentImage(size);
    QSvgRenderer renderer(svg);
    // An SVG that cannot be parsed still yields a transparent image of the requested size.
    if (!renderer.isValid())
        return image;
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// Keeps what lies inside the circle inscribed in `image`, with a smooth edge.
void cutToCircle(QImage &image)
{
    // The mask is an opaque ellipse filling the image bounds. Drawing it with DestinationIn
    // multiplies each pixel's alpha by the mask's, so the corners become transparent and the
    // antialiased edge fades gradually. A non-square image gets an ellipse.
    QImage mask = transparentImage(image.size());
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(QPointF(0, 0), QSizeF(image.size())));
    }
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
}

}

IconImageProvider::IconImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

bool IconImageProvider::isValidName(const QString &name)
{
    // An empty name fails because of the `+`.
    static const QRegularExpression valid(QStringLiteral("^[a-z0-9-]+$"));
    return valid.match(name).hasMatch();
}

void IconImageProvider::warnOnce(const QString &name, const char *why)
{
    // The set is shared by every request to this provider, so it is locked. Each name warns once
    // for the provider's life: a second, different failure for the same name stays silent.
    QMutexLocker lock(&m_mutex);
    if (m_warned.contains(name))
        return;
    m_warned.insert(name);
    qCWarning(lcImages).nospace().noquote() << "image://icon/" << name << ": " << why;
}

QImage IconImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QSize target = targetSize(requestedSize, kDefaultSize);
    if (size)
        *size = target;

    // Text after the first '?' holds the options. For example, "check?color=red&stroke=2" gives
    // the name "check".
    const qsizetype question = id.indexOf(QLatin1Char('?'));
    const QString name = question < 0 ? id : id.left(question);
    if (!isValidName(name)) {
        warnOnce(name, "refused: an icon name is made of a-z, 0-9 and '-'");
        return transparentImage(target);
    }
    // The name check keeps characters such as '/' and '.' out of this resource path.
    QFile file(QStringLiteral(":/tovana/icons/%1.svg").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        warnOnce(name, "no such icon is bundled");
        return transparentImage(target);
    }
    QString svg = QString::fromUtf8(file.readAll());

    const QUrlQuery query(question < 0 ? QString() : id.mid(question + 1));
    QColor color(Qt::black);
    const QString colorText = query.queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded);
    if (!colorText.isEmpty()) {
        // Any colour text QColor accepts works, including #aarrggbb. HexRgb drops the alpha from
        // the SVG text; it is applied after rendering instead.
        color = QColor(colorText);
        if (!color.isValid()) {
            warnOnce(name, "invalid colour, drawn in black");
            color = Qt::black;
        }
    }
    // Every literal "currentColor" is replaced, so only the parts drawn in currentColor are
    // tinted. Without a colour option they are black.
    svg.replace(QStringLiteral("currentColor"), color.name(QColor::HexRgb));

    const QString strokeText = query.queryItemValue(QStringLiteral("stroke"), QUrl::FullyDecoded);
    if (!strokeText.isEmpty()) {
        bool ok = false;
        const double stroke = strokeText.toDouble(&ok);
        // A width of "2.5" rewrites every double-quoted stroke-width attribute to 2.5. Values such
        // as "0", "20" or "abc" leave the SVG untouched and only warn.
        if (ok && stroke > 0 && stroke <= 12) {
            static const QRegularExpression strokeWidth(QStringLiteral("stroke-width=\"[^\"]*\""));
            svg.replace(strokeWidth, QStringLiteral("stroke-width=\"%1\"").arg(stroke));
        } else {
            warnOnce(name, "stroke width out of range (0, 12], ignored");
        }
    }

    QImage image = renderSvg(svg.toUtf8(), target);
    // Filling with black of alpha a scales every pixel's alpha by a/255. For example, alpha 128
    // leaves each pixel at about half its opacity.
    if (color.alpha() < 255) {
        // The whole icon at once, so that strokes crossing do not darken.
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(image.rect(), QColor(0, 0, 0, color.alpha()));
    }
    return image;
}

FlagImageProvider::FlagImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage FlagImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QSize target = targetSize(requestedSize, kDefaultSize);
    if (size)
        *size = target;
    // An unreadable file gives a transparent image and a warning that names the resolved path.
    QFile file(flagResourcePath(id));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcImages) << "cannot read" << file.fileName();
        return transparentImage(target);
    }
    QImage image = renderSvg(file.readAll(), target);
    // The cut is made on the image already rendered at its final size, so the circle's edge is
    // antialiased at that resolution.
    cutToCircle(image);
    return image;
}

void installImageProviders(QQmlEngine &engine)
{
    engine.addImageProvider(QStringLiteral("icon"), new IconImageProvider);
    engine.addImageProvider(QStringLiteral("flag"), new FlagImageProvider);
}

}
