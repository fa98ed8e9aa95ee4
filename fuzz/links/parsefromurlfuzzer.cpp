// libFuzzer target: any byte string given to parseFromURL either yields a link
// whose getters and configuration work, or fails with one of our error types.
#include "links/errors.h"
#include "links/safebase64.h"
#include "links/v2ray.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    try {
        const auto link = tovana::V2ray::parseFromURL(text);
        (void)link->address();
        (void)link->port();
        (void)link->allowInsecure();
        (void)link->outbound1();
        const std::string config = link->getFullConfiguration();
        if (config.empty())
            std::abort();
        try {
            (void)link->remark();
        } catch (const tovana::FormatError &) {
        }
    } catch (const tovana::InvalidArgument &) {
    } catch (const tovana::FormatError &) {
    }
    // Anything else (another exception type, a crash, a sanitizer report) is a finding.
    try {
        (void)tovana::Utils::safeBase64Decode(text);
    } catch (const tovana::FormatError &) {
    }
    return 0;
}
