/*
 * Derives a two-letter country code for a server name. It looks first for a flag emoji in the
 * name, then for a fixed, ordered list of place-name fragments, each searched as a substring of
 * the lower-cased name.
 */
#include "account/countryflag.h"

#include <QList>
#include <QString>

#include <array>
#include <string_view>
#include <utility>

namespace tovana {

namespace {

constexpr char32_t kRegionalA = 0x1F1E6;
constexpr char32_t kRegionalZ = 0x1F1FF;

// In this order; the first fragment contained in the name wins.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kFragments{{
    {"vnpt", "VN"},
    {"ha noi", "VN"},
    {"hanoi", "VN"},
    {"hn", "VN"},
    {"hcm", "VN"},
    {"ho chi minh", "VN"},
    {"vn", "VN"},
    {"viet nam", "VN"},
    {"singapore", "SG"},
    {"sg", "SG"},
    {"hk", "HK"},
    {"hongkong", "HK"},
    {"hong kong", "HK"},
    {"tw", "TW"},
    {"đài", "TW"},
    {"taiwan", "TW"},
}};

bool isRegional(char32_t cp)
{
    return cp >= kRegionalA && cp <= kRegionalZ;
}

}

std::optional<std::string> emojiToCountryCode(const std::string &text)
{
    const QList<uint> points = QString::fromStdString(text).toUcs4();
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        if (isRegional(points[i]) && isRegional(points[i + 1])) {
            std::string code;
            // Subtracting 127397 maps kRegionalA to 'A' (127462 - 127397 = 65), so the pair
            // U+1F1EF U+1F1F5 gives 74 and 80, that is "JP".
            code.push_back(static_cast<char>(points[i] - 127397));
            code.push_back(static_cast<char>(points[i + 1] - 127397));
            return code;
        }
    }
    return std::nullopt;
}

std::optional<std::string> parseFlagFromName(const std::string &name)
{
    const std::string lower = QString::fromStdString(name).toLower().toStdString();
    if (auto code = emojiToCountryCode(lower))
        return code;
    // This is a plain substring test, so a fragment such as "hn" matches anywhere in the name;
    // "Hong Kong 01" matches no earlier entry and yields "HK".
    for (const auto &[fragment, code] : kFragments) {
        if (lower.find(fragment) != std::string::npos)
            return std::string(code);
    }
    return std::nullopt;
}

}
