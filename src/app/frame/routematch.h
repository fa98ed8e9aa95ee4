#pragma once

#include "frame/routepage.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace tovana {

// What a route handler gets: the matched path, the decoded query and the
// navigation's arguments.
struct RouteMatch {
    QString path;
    QList<QPair<QString, QString>> query;
    RouteArguments arguments;

    // The first value given for `name`, percent-decoded.
    std::optional<QString> firstValue(const QString &name) const
    {
        for (const auto &pair : query) {
            if (pair.first == name)
                return pair.second;
        }
        return std::nullopt;
    }
};

}
