// Fuzzes the log mask: whatever a line holds around them, secrets planted in
// it never come out, and the masked line stays within a bound of its input.
#include "storage/logmask.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Known secrets (held as the store's would be), planted into each input.
const QString &secret(int i)
{
    static const QString texts[] = {QStringLiteral("tok-Lan-5e1QQ"), QStringLiteral("Zr9Q2kLwXy81"),
                                    QStringLiteral("matkhau 123"), QStringLiteral("s3cr3t!sudo")};
    return texts[i % 4];
}

[[noreturn]] void fail(const char *what, const QString &in, const QString &out)
{
    std::fprintf(stderr, "logmask fuzzer: %s\n  in:  %s\n  out: %s\n", what, qPrintable(in), qPrintable(out));
    std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 16384)
        return 0;
    static const tovana::LogMask::Hold held[] = {tovana::LogMask::Hold(secret(0)), tovana::LogMask::Hold(secret(1)),
                                                 tovana::LogMask::Hold(secret(2)), tovana::LogMask::Hold(secret(3))};
    (void)held;
    // The first byte says which secret goes where; the rest is the line.
    const int choice = data[0];
    QString line = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype at = line.isEmpty() ? 0 : (choice * 131) % (line.size() + 1);
    line.insert(at, secret(choice));
    if (choice & 0x80)
        line.insert(line.size() / 2, secret(choice + 1));

    const QString out = tovana::LogMask::apply(line);
    for (int i = 0; i < 4; ++i) {
        if (out.contains(secret(i)))
            fail("a planted secret came through", line, out);
    }
    // Every replacement is at most "<masked>" for at least one character.
    if (out.size() > line.size() * 8 + 64)
        fail("the masked line grew without bound", line, out);
    return 0;
}
