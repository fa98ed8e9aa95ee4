/*
 * Runs curl_global_init exactly once per process, whichever thread asks first.
 */
#include "curlruntime.h"

#include <curl/curl.h>

#include <mutex>

namespace tovana {

void CurlRuntime::ensureInitialized()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}
