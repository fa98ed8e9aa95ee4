/*
 * Reads a named fixture file from the source tree's tests/data/config directory as raw bytes, and
 * throws runtime_error naming the file when it cannot be opened.
 */
#pragma once

#include "support/testsupport.h"

#include <QFile>

#include <stdexcept>
#include <string>

namespace fixtures {

// A file under tests/data/config.
inline std::string read(const char *name)
{
    QFile file(testsupport::sourceDir() + QStringLiteral("/tests/data/config/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("missing fixture ") + name);
    return file.readAll().toStdString();
}

}
