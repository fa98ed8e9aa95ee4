// Fills the log ring with 100,000 lines of every kind (short, long, cut at
// the line limit, many categories) and prints what it holds against its
// stated bound. Exit code 1 when it holds more than the bound.
#include "frame/logring.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tovana::LogRing ring;
    const QString longLine = QString(3000, u'x');
    std::size_t peak = 0;
    for (int i = 0; i < 100000; ++i) {
        const QByteArray category = "tovana.bench." + QByteArray::number(i % 100);
        if (i % 3 == 0)
            ring.append(QtDebugMsg, category.constData(), longLine + QString::number(i));
        else
            ring.append(i % 7 == 0 ? QtWarningMsg : QtDebugMsg, category.constData(),
                        QStringLiteral("Log Desktop: line %1 from 203.0.113.%2").arg(i).arg(i % 255));
        if (i % 5000 == 0)
            peak = std::max(peak, ring.usedBytes());
    }
    peak = std::max(peak, ring.usedBytes());
    std::printf("lines appended: 100000\nlines held: %zu (capacity %zu, at most %d characters each)\n"
                "bytes held now: %zu\npeak bytes sampled: %zu\nstated bound: %zu bytes\n",
                ring.size(), ring.capacity(), tovana::LogRing::kMaxLineChars, ring.usedBytes(), peak,
                ring.maxBytes());
    return peak <= ring.maxBytes() && ring.size() == ring.capacity() ? 0 : 1;
}
