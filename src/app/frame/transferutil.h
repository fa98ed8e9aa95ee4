#pragma once

#include <QString>

namespace tovana::TransferUtil {

// A byte count for people: divided by 1024 while it is strictly above 1024,
// up to PB, with two decimals and the unit ("1024.00 B", "1.50 KB").
QString toHumanReadable(double bytes);

}
