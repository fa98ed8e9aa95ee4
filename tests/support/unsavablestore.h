#pragma once

#include "storage/cacheutil.h"
#include "storage/memorysecurestore.h"
#include "storage/qsettingspreferencebackend.h"

#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// Opens the store over a preference file that can never be saved (the
// folder it would go into cannot be made: its parent is a file), with an
// in-memory secure store. Every preference write reports failure. `dir`
// must outlive the store's use.
inline bool useUnsavableStore(const QTemporaryDir &dir)
{
    if (!dir.isValid())
        return false;
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    if (!blocker.open(QIODevice::WriteOnly))
        return false;
    blocker.close();
    runTask(tovana::CacheUtil::initDataBase(
        std::make_shared<tovana::QSettingsPreferenceBackend>(dir.filePath(QStringLiteral("not-a-folder/prefs.ini"))),
        std::make_shared<tovana::MemorySecureStore>()));
    return true;
}

}
