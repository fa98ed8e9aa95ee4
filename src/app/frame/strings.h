#pragma once

#include <QColor>

namespace tovana {

// Fixed brand values.
struct Strings {
    static QColor colorDefault() { return QColor(0xD4, 0x18, 0x35); }
};

}
