/*
 * Builds the light and dark colour sets a Theme is constructed with, both using the brand colour
 * from Strings::colorDefault.
 */
#include "frame/theme.h"

#include "frame/strings.h"

namespace tovana {

Theme::Theme(bool dark, const Roles &roles, QObject *parent)
    : QObject(parent)
    , m_dark(dark)
    , m_roles(roles)
{
}

Theme::Roles Theme::lightRoles()
{
    const QColor brand = Strings::colorDefault();
    // Designated initializers must follow the member order of Roles, or compilation fails. Here
    // accent equals brand, so both error choices give the same colour in the light set.
    return Roles{
        .brand = brand,
        .accent = brand,
        .success = QColor(0x12, 0xA1, 0x5E),
        .warning = QColor(0xB6, 0x77, 0x0A),
        .background = QColor(0xF9, 0xFA, 0xFB),
        .surface = QColor(Qt::white),
        .text = QColor(0x11, 0x18, 0x27),
        .textSecondary = QColor(0x5E, 0x69, 0x7D),
        .outline = QColor(0xDE, 0xE2, 0xE8),
        .outlineFaint = QColor(0xEA, 0xEC, 0xF0),
        .onBrand = QColor(Qt::white),
        .onAccent = QColor(Qt::white),
    };
}

Theme::Roles Theme::darkRoles()
{
    // Unlike the light set, accent differs from brand, and onAccent reuses the dark background
    // instead of white. outline and outlineFaint are the same colour here.
    return Roles{
        .brand = Strings::colorDefault(),
        .accent = QColor(0xEC, 0x51, 0x68),
        .success = QColor(0x12, 0xA1, 0x5E),
        .warning = QColor(0xB6, 0x77, 0x0A),
        .background = QColor(0x10, 0x18, 0x28),
        .surface = QColor(0x16, 0x21, 0x37),
        .text = QColor(0xF2, 0xF4, 0xF7),
        .textSecondary = QColor(0x98, 0xA2, 0xB3),
        .outline = QColor(0x23, 0x2E, 0x45),
        .outlineFaint = QColor(0x23, 0x2E, 0x45),
        .onBrand = QColor(Qt::white),
        .onAccent = QColor(0x10, 0x18, 0x28),
    };
}

}
