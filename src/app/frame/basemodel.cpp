/*
 * A change notifier with a one-way disposed flag; notifyListeners and dispose both write a flushed
 * line to standard output, and dispose never emits changed itself.
 */
#include "frame/basemodel.h"

#include <cstdio>

namespace tovana {

BaseModel::BaseModel(QObject *parent)
    : QObject(parent)
{
}

void BaseModel::notifyListeners()
{
    std::fputs("view model notifyListeners\n", stdout);
    std::fflush(stdout);
    if (m_disposed)
        return;
    emit changed();
}

void BaseModel::dispose()
{
    m_disposed = true;
    std::fputs("view model dispose\n", stdout);
    std::fflush(stdout);
}

}
