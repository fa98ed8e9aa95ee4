/*
 * Paints a bundled flag SVG that covers the item and is clipped to a rounded rectangle. A new code
 * or radius triggers a repaint only when it differs from the current value.
 */
#include "ui/aboutflag.h"

#include "ui/assets.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace tovana {

RoundedFlag::RoundedFlag(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(30, 22);
}

void RoundedFlag::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    emit codeChanged();
    update();
}

void RoundedFlag::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void RoundedFlag::paint(QPainter *painter)
{
    const QRectF box(0, 0, width(), height());
    if (box.isEmpty())
        return;
    // The renderer is rebuilt from the resource on every paint; if the file cannot be rendered,
    // the item stays blank.
    QSvgRenderer renderer(flagResourcePath(m_code));
    if (!renderer.isValid())
        return;
    // Cover the box with the flag's own aspect, centred.
    QSizeF artwork = renderer.defaultSize();
    // Artwork without an intrinsic size takes the box's size, so the scaling below still fills the
    // box.
    if (artwork.isEmpty())
        artwork = box.size();
    // Expanding grows the artwork until it covers both sides: a 640×480 flag in the default 30×22
    // box becomes 30×22.5, placed at y = -0.25, so the clip trims a quarter pixel at the top and
    // at the bottom.
    artwork.scale(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center().x() - artwork.width() / 2, box.center().y() - artwork.height() / 2,
                        artwork.width(), artwork.height());
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(clip);
    renderer.render(painter, target);
}

}
