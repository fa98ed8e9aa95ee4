/*
 * Parameterised checks of TransferUtil::toHumanReadable. The value is divided by 1024 while it is
 * strictly above 1024, up to PB at most, and printed with two decimals and the unit.
 */
#include "frame/transferutil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

namespace {

struct Case {
    double bytes;
    const char *expected;
};

// Lets gtest print a case readably in failure messages.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.bytes << " -> " << c.expected;
}

// "1.50 KB" names the case "1_50_KB".
std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    // gtest test names may hold only letters, digits and underscores, so every other character is
    // replaced.
    std::string name = info.param.expected;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class TransferUtilTest : public ::testing::TestWithParam<Case> {};

TEST_P(TransferUtilTest, FormatsWithTwoDecimalsAndTheUnit)
{
    EXPECT_EQ(tovana::TransferUtil::toHumanReadable(GetParam().bytes).toStdString(), GetParam().expected);
}

const double KiB = 1024;

// Example: 1536 is above 1024, so one division gives 1.5, shown as 1.50 KB. 1024·1024 divides once
// to 1024 and stops there. 1024^7 divides five times to reach PB and then stops, leaving 1048576.
INSTANTIATE_TEST_SUITE_P(Cases, TransferUtilTest,
    ::testing::Values(
        Case{0, "0.00 B"},
        // The comparison is strict: exactly 1024 stays in the smaller unit.
        Case{1024, "1024.00 B"},
        Case{1025, "1.00 KB"},
        Case{1536, "1.50 KB"},
        Case{KiB * KiB, "1024.00 KB"},
        Case{5 * std::pow(KiB, 3), "5.00 GB"},
        Case{1.5 * std::pow(KiB, 4), "1.50 TB"},
        Case{2048 * std::pow(KiB, 5), "2048.00 PB"},
        // Nothing beyond PB.
        Case{std::pow(KiB, 7), "1048576.00 PB"}),
    caseName);

}
