// The log mask reads the store's secrets only while the store is open; in
// the fuzzer it never is, and the secrets come from held texts instead.
#include "storage/cacheutil.h"

#include <cstdio>
#include <cstdlib>

namespace tovana {

bool CacheUtil::isOpen()
{
    return false;
}

std::optional<QString> CacheUtil::getString(const QString &)
{
    std::fprintf(stderr, "logmask fuzzer: the store was read while closed\n");
    std::abort();
}

}
