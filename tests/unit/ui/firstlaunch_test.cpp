/*
 * Checks the first-launch language picker: the fixed order and labels of its three options, how a
 * stored locale picks the initial choice, and that select() ignores codes outside the list.
 */
#include "ui/firstlaunch.h"

#include <gtest/gtest.h>

using tovana::LanguageChoice;

TEST(LanguageChoice, OptionsInDisplayOrder)
{
    QStringList codes, names, lines;
    for (const auto &option : LanguageChoice::optionList()) {
        codes << QString::fromLatin1(option.code);
        names << option.name;
        lines << option.secondLine;
    }
    EXPECT_EQ(codes, (QStringList{"vi", "en", "zh"}));
    EXPECT_EQ(names, (QStringList{"Tiếng Việt", "English", "中文"}));
    EXPECT_EQ(lines, (QStringList{"Vietnamese", "Tiếng Anh", "Tiếng Trung"}));
}

TEST(LanguageChoice, InitialSelectionIsTheChosenLanguageOrVietnamese)
{
    // Only the language part counts, so zh_TW still gives zh; an empty or unlisted locale such as
    // fr_FR falls back to vi.
    const std::pair<const char *, const char *> cases[] = {
        {"", "vi"}, {"en_US", "en"}, {"zh_CN", "zh"}, {"vi_VN", "vi"}, {"fr_FR", "vi"}, {"zh_TW", "zh"},
    };
    for (const auto &[chosen, expected] : cases)
        EXPECT_EQ(LanguageChoice::initialSelection(QString::fromLatin1(chosen)), QLatin1String(expected)) << chosen;
}

TEST(LanguageChoice, UnknownCodesAreIgnored)
{
    LanguageChoice choice;
    choice.select(QStringLiteral("en"));
    choice.select(QStringLiteral("fr"));
    EXPECT_EQ(choice.selected(), QStringLiteral("en"));
}
