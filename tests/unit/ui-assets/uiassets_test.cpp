// The typefaces, flags, icons and brand artwork bundled into App, as the
// screens get them.
#include "uiassetstables.h"

#include "account/countryflag.h"
#include "ui/assets.h"
#include "ui/fontloader.h"
#include "ui/iconimageprovider.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace {

using tovana::Assets;
using tovana::FlagImageProvider;
using tovana::IconImageProvider;

QString str(std::string_view text)
{
    // The view's length is passed, so conversion does not depend on a terminating NUL.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The id Qt Quick hands an image provider for `url` (after "image://<provider>/").
QString providerId(const QUrl &url)
{
    return url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
}

QImage requestIcon(const QString &id, QSize size = {48, 48})
{
    // Each request gets a fresh provider, and the reported size must equal the image's size. The
    // conversion to ARGB32 makes pixel() values comparable with qRgba.
    IconImageProvider provider;
    QSize reported;
    const QImage image = provider.requestImage(id, &reported, size);
    EXPECT_EQ(reported, image.size()) << id.toStdString();
    return image.convertToFormat(QImage::Format_ARGB32);
}

int countPixels(const QImage &image, const std::function<bool(QRgb)> &match)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += match(image.pixel(x, y)) ? 1 : 0;
    return count;
}

int opaqueishPixels(const QImage &image)
{
    // Any nonzero alpha counts, so antialiased edge pixels are included.
    return countPixels(image, [](QRgb p) { return qAlpha(p) > 0; });
}

int maxAlpha(const QImage &image)
{
    int most = 0;
    // The lambda only records the largest alpha and returns false, so the pixel count is
    // discarded.
    countPixels(image, [&most](QRgb p) { most = std::max(most, qAlpha(p)); return false; });
    return most;
}

// --- Typefaces -------------------------------------------------------------

TEST(BundledFonts, RegisterOnceWithEveryUprightWeight)
{
    // Loading a second time must return the same family list, so repeated calls do not register
    // the fonts again.
    const QStringList families = tovana::FontLoader::loadBundledFonts();
    EXPECT_TRUE(families.contains(QStringLiteral("Be Vietnam Pro"))) << families.join(',').toStdString();
    EXPECT_TRUE(families.contains(QStringLiteral("IBM Plex Mono"))) << families.join(',').toStdString();
    EXPECT_EQ(tovana::FontLoader::loadBundledFonts(), families);

    // Ten files: six weights of the text face, four of the monospace, no italics.
    EXPECT_EQ(QDir(QStringLiteral(":/tovana/fonts")).entryList({QStringLiteral("*.ttf")}).size(), 10);

    const struct {
        QString family;
        QList<int> weights;
    } cases[] = {
        {QStringLiteral("Be Vietnam Pro"), {400, 500, 600, 700, 800, 900}},
        {QStringLiteral("IBM Plex Mono"), {400, 500, 600, 700}},
    };
    for (const auto &c : cases) {
        // Every style must be upright and each expected weight must be present; extra styles do
        // not fail the test.
        const QStringList styles = QFontDatabase::styles(c.family);
        QList<int> weights;
        for (const QString &style : styles) {
            EXPECT_FALSE(QFontDatabase::italic(c.family, style)) << style.toStdString();
            weights << QFontDatabase::weight(c.family, style);
        }
        for (int weight : c.weights)
            EXPECT_TRUE(weights.contains(weight)) << c.family.toStdString() << " " << weight;
    }
    EXPECT_TRUE(QFontDatabase::isFixedPitch(QStringLiteral("IBM Plex Mono")));
}

TEST(BundledFonts, BeVietnamProCoversVietnamese)
{
    tovana::FontLoader::loadBundledFonts();
    for (int weight : {400, 800}) {
        QFont font(QStringLiteral("Be Vietnam Pro"));
        font.setWeight(QFont::Weight(weight));
        // Asserting the resolved family first keeps a substituted font from making the glyph
        // checks meaningless.
        ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("Be Vietnam Pro"));
        const QFontMetrics metrics(font);
        // Each code point is checked through UCS-4, covering letters with stacked diacritics as
        // well as đ, ơ and ư.
        for (char32_t letter : std::u32string_view(U"ạắềộữđĐơưƠƯẠỹ"))
            EXPECT_TRUE(metrics.inFontUcs4(letter)) << weight << " U+" << std::hex << uint(letter);
    }
}

// --- Flags -----------------------------------------------------------------

TEST(BundledFlags, EveryCodeOfTheCountryNameRulesHasItsFlag)
{
    // An empty table would let the loop pass without checking anything, so it must be non-empty.
    ASSERT_GT(std::size(kCountryFragments), 0u) << "the fragment table of countryflag.cpp was not read";
    const Assets assets;
    for (const auto &[fragment, code] : kCountryFragments) {
        // What the rules give for a name holding the fragment (an earlier
        // fragment may win), and the code listed beside it.
        const auto parsed = tovana::parseFlagFromName("Server " + std::string(fragment) + " 01");
        ASSERT_TRUE(parsed.has_value()) << fragment;
        // Both codes are lowercased to form the file path, and flag() must return that path behind
        // the qrc scheme.
        for (const QString &c : {QString::fromStdString(*parsed), str(code)}) {
            const QString path = QStringLiteral(":/tovana/flags/%1.svg").arg(c.toLower());
            EXPECT_TRUE(QFile::exists(path)) << path.toStdString() << " for " << fragment;
            EXPECT_EQ(assets.flag(c), QUrl(QStringLiteral("qrc") + path));
        }
    }
    // Flag emoji give any pair of letters; the usual ones are bundled.
    for (const char *name : {"🇯🇵 Tokyo", "🇺🇸 New York", "🇩🇪 Frankfurt", "🇬🇧 London", "🇰🇷 Seoul"}) {
        const auto code = tovana::parseFlagFromName(name);
        ASSERT_TRUE(code.has_value()) << name;
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/tovana/flags/%1.svg").arg(QString::fromStdString(*code).toLower())))
            << name;
    }
}

TEST(BundledFlags, CodesResolveToTheirFlagOrAFallback)
{
    const Assets assets;
    const QString noServer = QStringLiteral("qrc:/tovana/flags/no_server.svg");
    // Codes match case-insensitively, and AUTO and NO_SERVER are the special names. Empty input,
    // one letter, a pair with no file, file names, relative paths and overlong strings all fall
    // back to no_server.
    const struct {
        QString code;
        QString url;
    } cases[] = {
        {QStringLiteral("VN"), QStringLiteral("qrc:/tovana/flags/vn.svg")},
        {QStringLiteral("sg"), QStringLiteral("qrc:/tovana/flags/sg.svg")},
        {QStringLiteral("AUTO"), QStringLiteral("qrc:/tovana/flags/auto.svg")},
        {QStringLiteral("Auto"), QStringLiteral("qrc:/tovana/flags/auto.svg")},
        {QStringLiteral("NO_SERVER"), noServer},
        {QStringLiteral("no_server"), noServer},
        {QString(), noServer},
        {QStringLiteral("Q"), noServer},          // too short
        {QStringLiteral("ZZ"), noServer},         // well formed, no flag
        {QStringLiteral("LICENSE"), noServer},    // not a flag
        {QStringLiteral("../vn"), noServer},      // malformed
        {QStringLiteral("vn.svg"), noServer},
        {QStringLiteral("ABCDEFGHIJ"), noServer}, // too long
    };
    for (const auto &c : cases) {
        EXPECT_EQ(assets.flag(c.code).toString(), c.url) << c.code.toStdString();
        const QString stem = c.url.section('/', -1).chopped(4);
        EXPECT_EQ(assets.roundFlag(c.code).toString(), QStringLiteral("image://flag/") + stem) << c.code.toStdString();
    }
}

TEST(BundledFlags, OnlyCountryFlagsAllDrawable)
{
    const QStringList files = QDir(QStringLiteral(":/tovana/flags")).entryList({QStringLiteral("*.svg")});
    EXPECT_GT(files.size(), 240);
    // The *.svg filter already excludes LICENSE.txt; every SVG must be a two-letter lowercase code
    // or one of the two special names, and must parse.
    static const QRegularExpression expected(QStringLiteral("^([a-z]{2}|auto|no_server)\\.svg$"));
    for (const QString &file : files) {
        EXPECT_TRUE(expected.match(file).hasMatch()) << file.toStdString();
        EXPECT_TRUE(QSvgRenderer(QStringLiteral(":/tovana/flags/") + file).isValid()) << file.toStdString();
    }
}

TEST(FlagImageProvider, CutsTheFlagToACircle)
{
    FlagImageProvider provider;
    QSize reported;
    const QImage image = provider.requestImage(QStringLiteral("vn"), &reported, {64, 64}).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(reported, QSize(64, 64));
    // Corner points such as (1, 1) lie about 44 pixels from the centre (32, 32), outside the disc
    // of radius 32, so they must be fully transparent.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);   // the square's corner is cut
    EXPECT_EQ(qAlpha(image.pixel(62, 62)), 0);
    EXPECT_EQ(image.pixel(32, 8), qRgb(0xd8, 0x00, 0x27)); // the red field inside the disc
    // An empty requested size gives a square of kDefaultSize.
    EXPECT_EQ(provider.requestImage(QStringLiteral("auto"), &reported, {}).size(),
              QSize(FlagImageProvider::kDefaultSize, FlagImageProvider::kDefaultSize));
}

// --- Icons -----------------------------------------------------------------

TEST(BundledIcons, EveryListedIconIsBundledInCurrentColor)
{
    // Each listed icon must open, contain currentColor and parse. The directory count must equal
    // the list length, so no unlisted icon is bundled.
    ASSERT_GT(std::size(kUiIcons), 40u);
    for (const char *name : kUiIcons) {
        QFile file(QStringLiteral(":/tovana/icons/%1.svg").arg(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray svg = file.readAll();
        EXPECT_TRUE(svg.contains("currentColor")) << name;
        EXPECT_TRUE(QSvgRenderer(svg).isValid()) << name;
    }
    EXPECT_EQ(QDir(QStringLiteral(":/tovana/icons")).entryList({QStringLiteral("*.svg")}).size(),
              qsizetype(std::size(kUiIcons)));
}

TEST(IconImageProvider, DrawsTheIconInTheAskedColour)
{
    const Assets assets;
    const QImage image = requestIcon(providerId(assets.icon(QStringLiteral("check"), QColor(0x12, 0xA1, 0x5E))));
    ASSERT_EQ(image.size(), QSize(48, 48));
    EXPECT_GT(countPixels(image, [](QRgb p) { return p == qRgba(0x12, 0xA1, 0x5E, 255); }), 20);
    // More than 20 pixels must have exactly the asked colour, and no fully opaque pixel may have
    // another colour; partly transparent edge pixels are allowed.
    EXPECT_EQ(countPixels(image, [](QRgb p) { return qAlpha(p) > 0 && qAlpha(p) == 255 && (p & 0xFFFFFF) != 0x12A15E; }), 0);

    // A translucent colour keeps its alpha; the same URL form works typed by hand.
    const QImage faint = requestIcon(QStringLiteral("check?color=%2380FF0000"));
    EXPECT_GT(maxAlpha(faint), 110);
    EXPECT_LT(maxAlpha(faint), 140);
    // An unescaped # in the id is accepted as well.
    EXPECT_GT(countPixels(requestIcon(QStringLiteral("check?color=#ff0000")), [](QRgb p) { return p == qRgb(255, 0, 0); }), 20);
}

TEST(IconImageProvider, StrokeWidthAndSize)
{
    const Assets assets;
    const QColor black(Qt::black);
    // The third argument is the stroke width; a width of 3 must cover more than twice the pixels
    // of a width of 1.
    const int one = opaqueishPixels(requestIcon(providerId(assets.icon(QStringLiteral("menu"), black, 1))));
    const int three = opaqueishPixels(requestIcon(providerId(assets.icon(QStringLiteral("menu"), black, 3))));
    EXPECT_GT(one, 0);
    EXPECT_GT(three, one * 2);

    IconImageProvider provider;
    QSize reported;
    // An empty request gives the 24 × 24 default, and when only one side is given, the image is a
    // square of that side.
    const struct {
        QSize requested;
        QSize drawn;
    } sizes[] = {
        {{}, {24, 24}},        // nothing asked: the icon's own size
        {{40, 40}, {40, 40}},  // sourceSize times the device pixel ratio
        {{32, 0}, {32, 32}},   // one side given
        {{0, 18}, {18, 18}},
    };
    for (const auto &s : sizes) {
        EXPECT_EQ(provider.requestImage(QStringLiteral("x"), &reported, s.requested).size(), s.drawn);
        EXPECT_EQ(reported, s.drawn);
    }
}

TEST(IconImageProvider, RefusesMalformedAndUnknownNames)
{
    // The ids cover relative paths, a slash, uppercase, percent-encoded dots and slash, an empty
    // name and unknown names. Each must give a blank image of the requested size rather than a
    // failure.
    for (const QString &id : {QStringLiteral("../x"), QStringLiteral("../../fonts/OFL-BeVietnamPro.txt"),
                              QStringLiteral("icons/x"), QStringLiteral("X"), QStringLiteral("%2e%2e%2fx"),
                              QString(), QStringLiteral("no-such-icon"), QStringLiteral("no-such-icon?color=%23ff0000")}) {
        const QImage image = requestIcon(id, {24, 24});
        EXPECT_EQ(image.size(), QSize(24, 24)) << id.toStdString();
        EXPECT_EQ(opaqueishPixels(image), 0) << id.toStdString();
    }
    // One warning for a name, however often it is asked for.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtWarningMsg)
            warnings << text;
    });
    IconImageProvider provider;
    QSize reported;
    for (int i = 0; i < 3; ++i)
        provider.requestImage(QStringLiteral("no-such-icon"), &reported, {24, 24});
    // The previous handler is restored before the assertion, so an early return on failure does
    // not leave the collecting handler installed.
    qInstallMessageHandler(previous);
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("no-such-icon")));

    const Assets assets;
    // For a malformed or empty name, assets.icon returns an empty URL rather than one the provider
    // would refuse.
    EXPECT_TRUE(assets.icon(QStringLiteral("../x"), Qt::red).isEmpty());
    EXPECT_TRUE(assets.icon(QString(), Qt::red).isEmpty());
}

TEST(IconImageProvider, IconQmlShowsTheIcon)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    tovana::installImageProviders(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Tovana\nIcon { name: \"check\"; color: \"#12A15E\"; size: 24 }",
                      QUrl(QStringLiteral("qrc:/test/IconUse.qml")));
    std::unique_ptr<QObject> icon(component.create());
    ASSERT_TRUE(icon) << component.errorString().toStdString();
    // The source is built from the name and colour, with the colour in lowercase and #
    // percent-encoded.
    EXPECT_EQ(icon->property("source").toUrl(), QUrl(QStringLiteral("image://icon/check?color=%2312a15e")));
    QDeadlineTimer deadline(5000);
    // Loading is asynchronous; qWait processes events until the status leaves Loading or five
    // seconds pass.
    while (icon->property("status").toInt() == 2 /* Loading */ && !deadline.hasExpired())
        QTest::qWait(10);
    EXPECT_EQ(icon->property("status").toInt(), 1 /* Ready */);
    EXPECT_EQ(icon->property("width").toReal(), 24.0);
}

// --- Brand -----------------------------------------------------------------

TEST(BrandArtwork, EveryFileDrawsWithTheRightShape)
{
    const Assets assets;
    const struct {
        const char *name;
        double aspect; // width / height of the view box
    } files[] = {
        {"tovana-mark-color", 1.0},
        {"tovana-mark-white", 1.0},
        {"tovana-mark-black", 1.0},
        {"tovana-mark-onnavy", 1.0},
        {"tovana-logo-horizontal-color", 32.0 / 7.0},
        {"tovana-logo-horizontal-white", 32.0 / 7.0},
        {"tovana-logo-stacked-color", 1.0},
        {"tovana-logo-stacked-white", 1.0},
    };
    for (const auto &f : files) {
        const QUrl url = assets.brand(QLatin1String(f.name));
        ASSERT_EQ(url.scheme(), QStringLiteral("qrc")) << f.name;
        // A qrc URL's path with a leading ':' is the Qt resource file path that QSvgRenderer
        // opens.
        QSvgRenderer renderer(QLatin1Char(':') + url.path());
        ASSERT_TRUE(renderer.isValid()) << f.name;
        const QRectF box = renderer.viewBoxF();
        // The tolerance is 0.5% of the expected aspect ratio.
        EXPECT_NEAR(box.width() / box.height(), f.aspect, f.aspect * 0.005) << f.name;

        // Something is drawn, with no fonts needed.
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        // The painter must end before the pixels are read.
        painter.end();
        // More than 256 of the 4096 pixels, a sixteenth of the image, must have some alpha.
        EXPECT_GT(opaqueishPixels(image), 64 * 4) << f.name;
    }
    // The .svg suffix is optional, and a relative path gives an empty URL.
    EXPECT_EQ(assets.brand(QStringLiteral("tovana-mark-color.svg")), assets.brand(QStringLiteral("tovana-mark-color")));
    EXPECT_TRUE(assets.brand(QStringLiteral("../qmldir")).isEmpty());
}

TEST(BundledLicences, ShipBesideTheirArtwork)
{
    for (const char *path : {":/tovana/fonts/OFL-BeVietnamPro.txt", ":/tovana/fonts/OFL-IBMPlexMono.txt",
                             ":/tovana/flags/LICENSE.txt", ":/tovana/icons/LICENSE.txt"}) {
        QFile file{QString::fromLatin1(path)};
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        // Each licence file must be larger than 500 bytes.
        EXPECT_GT(file.size(), 500) << path;
    }
    QFile ofl(QStringLiteral(":/tovana/fonts/OFL-BeVietnamPro.txt"));
    ASSERT_TRUE(ofl.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ofl.readAll().contains("SIL Open Font License"));
}

}
