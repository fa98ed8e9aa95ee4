#pragma once

#include "support/testsupport.h"

#include <QFile>

#include <stdexcept>
#include <string>

namespace accounttest {

// The bytes of tests/data/account/<name>.
inline std::string fixture(const char *name)
{
    QFile file(testsupport::sourceDir() + QStringLiteral("/tests/data/account/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("missing fixture ") + name);
    return file.readAll().toStdString();
}

// The hidden-text table the fixtures were written with (not the product's).
inline std::string fixtureTable()
{
    return fixture("hidden-table.b64");
}

inline const std::string kFixturePassword = "fixture-payload-password";

}
