/*
 * Drives one screenshot scene through a fixed sequence. `load` seeds an in-memory store with the
 * scene's values, theme and language, builds the QML engine and window, and waits until theme and
 * start screen settle. `reach` moves to the scene's screen, and `settle` waits for an idle stack
 * and two drawn frames. The scene's `act` may then click, call or shoot; if it saved nothing, one
 * default shot is taken. The first error reported through `fail` is kept in `m_error`, and
 * `m_frames`, counted on each swapped frame, drives the frame and motion waits.
 */
#include "scene.h"

#include "atspicheck.h"
#include "languagecheck.h"

#include "frame/appmodel.h"
#include "frame/application.h"
#include "frame/frametimings.h"
#include "frame/navigator.h"
#include "frame/router.h"
#include "frame/routepage.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "ui/appcontext.h"
#include "ui/appentry.h"
#include "ui/qmlnavigator.h"
#include "ui/uitheme.h"

#include <cstdio>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <chrono>

namespace tovana::screenshots {

namespace {

// Every scene is drawn at this size; `load` resizes the window when it differs.
constexpr QSize kWindowSize(420, 780);
// Ceiling in ms on every wait: `waitFor` and `settleMotion` clamp their limits to it, so asking
// for 10000 still waits at most 5000.
constexpr int kWaitMs = 5000;

// Depth-first search that prefers a visible direct child before descending into any subtree. Since
// each level checks visibility, only visible items are ever returned. Returns null for a null root
// or when nothing matches.
QQuickItem *findBelow(QQuickItem *item, const QString &objectName)
{
    if (!item)
        return nullptr;
    const QList<QQuickItem *> children = item->childItems();
    // Visible matches first, so that a hidden twin never wins.
    for (QQuickItem *child : children) {
        if (child->objectName() == objectName && child->isVisible())
            return child;
    }
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findBelow(child, objectName))
            return found;
    }
    return nullptr;
}

// Delivers pending `deleteLater` events and then the remaining events, so objects released by the
// engine are destroyed before the next stage starts.
void dropDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}

Stage::Stage(const Scene &scene, QString theme, QString language, QString outDir)
    : m_scene(scene)
    , m_theme(std::move(theme))
    , m_language(std::move(language))
    , m_outDir(std::move(outDir))
{
}

// Both pointers are cleared before the engine goes, so nothing refers to the destroyed window.
// Frame timings are reset so the start-screen delay chosen in `load` does not carry into the next
// stage.
Stage::~Stage()
{
    m_window = nullptr;
    m_stack = nullptr;
    m_engine.reset();
    dropDeferredDeletes();
    FrameTimings::current() = FrameTimings{};
}

// Each step stops the run on failure. An act that returns false without calling `fail` gets a
// generic message. If the act saved no shots, the stage settles again and takes one unnamed shot;
// otherwise none is added.
bool Stage::run()
{
    if (!load() || !reach() || !settle())
        return false;
    if (m_scene.act && !m_scene.act(*this)) {
        if (m_error.isEmpty())
            fail(QStringLiteral("the act did not complete"));
        return false;
    }
    if (m_saved.isEmpty())
        return settle() && shot();
    return true;
}

bool Stage::load()
{
    using namespace std::chrono_literals;
    // The cache is switched to its in-memory mode before any scene value is written.
    CacheUtil::useInMemoryForTests();
    for (const StoreValue &entry : m_scene.store) {
        const QString key = QString::fromLatin1(entry.key);
        // Booleans and every integer type (stored via `toLongLong`) keep their kind; anything else
        // is stored as its string form.
        switch (entry.value.typeId()) {
        case QMetaType::Bool:
            CacheUtil::setBool(key, entry.value.toBool());
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            CacheUtil::setInt(key, entry.value.toLongLong());
            break;
        default:
            CacheUtil::setString(key, entry.value.toString());
            break;
        }
    }
    // Written after the scene's entries, so these win over any theme or locale key a scene sets.
    CacheUtil::setString(QString::fromLatin1(Keys::KEY_THEME), m_theme);
    CacheUtil::setString(QString::fromLatin1(Keys::KEY_LOCALE), m_language);
    // Only a scene that waits for the start screen to move on lets it move.
    FrameTimings::current().startScreenDelay = m_scene.step.kind == Step::Kind::Await ? 50ms : 1h;

    m_engine = std::make_unique<QQmlApplicationEngine>();
    if (!showRoot(*m_engine))
        return fail(QStringLiteral("the root did not load"));
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
    if (!m_window)
        return fail(QStringLiteral("the root is not a window"));
    m_stack = m_window->findChild<QQuickItem *>(QStringLiteral("routeStack"));
    if (!m_stack)
        return fail(QStringLiteral("no StackView \"routeStack\" in the root"));
    // `frameSwapped` can come from the render thread; a direct connection counts it there without
    // waiting for the GUI event loop.
    QObject::connect(m_window, &QQuickWindow::frameSwapped, m_window, [this] { ++m_frames; }, Qt::DirectConnection);
    if (m_window->size() != kWindowSize)
        m_window->resize(kWindowSize);

    // The store decided theme and language; the application state confirms them.
    AppContext *context = AppContext::current();
    if (!context)
        return fail(QStringLiteral("no application context after the root loaded"));
    AppModel *model = context->appModel();
    // Any theme name other than "dark" is treated as light.
    const bool dark = m_theme == QLatin1String("dark");
    const AppModel::ThemeMode mode = dark ? AppModel::ThemeMode::Dark : AppModel::ThemeMode::Light;
    if (model->themeMode() != mode)
        model->setThemeMode(mode);
    // Only the part before '_' is compared: with "de_AT" against "de", nothing is changed.
    if (model->effectiveLocaleName().section(QLatin1Char('_'), 0, 0) != m_language)
        model->setLocate(m_language);
    UiTheme *theme = context->theme();
    // Darkness must reach exactly 1.0 or 0.0, so this also waits out a theme transition.
    if (!waitFor([&] { return theme->darkness() == (dark ? 1.0 : 0.0); }))
        return fail(QStringLiteral("the %1 theme did not settle").arg(m_theme));
    // The failure message reports each of the three conditions, so it shows which one held the
    // start screen back.
    if (!waitFor([&] { return m_window->isExposed() && screen() && !m_stack->property("busy").toBool(); })) {
        return fail(QStringLiteral("the start screen did not appear (window %1, screen %2, stack %3)")
                        .arg(m_window->isExposed() ? QLatin1String("exposed") : QLatin1String("not exposed"),
                             screen() ? screenName() : QStringLiteral("none"),
                             m_stack->property("busy").toBool() ? QLatin1String("busy") : QLatin1String("idle")));
    }
    return true;
}

// Start expects "DefaultAuthPage" without navigating. Await expects the target and relies on the
// 50 ms start-screen delay set in `load`. Direct replaces and Route pushes the matched page. Qml
// clears `expected`, so success is any current item other than the one shown before.
bool Stage::reach()
{
    const Step &step = m_scene.step;
    // A guarded pointer: if the old screen is destroyed, `before` becomes null and the comparison
    // below still works.
    const QPointer<QQuickItem> before = screen();
    QString expected = step.target;
    switch (step.kind) {
    case Step::Kind::Start:
        expected = QStringLiteral("DefaultAuthPage");
        break;
    case Step::Kind::Await:
        break;
    case Step::Kind::Direct:
        if (!Application::navigator())
            return fail(QStringLiteral("no navigator"));
        Application::navigator()->replace(RoutePage::direct(step.target));
        break;
    case Step::Kind::Route: {
        Router *router = Application::router();
        // A missing router fails the same way as an unmatched route.
        std::optional<RoutePage> page = router ? router->match(step.target) : std::nullopt;
        if (!page)
            return fail(QStringLiteral("no route %1").arg(step.target));
        expected = page->screen;
        Application::navigator()->push(std::move(*page));
        break;
    }
    case Step::Kind::Qml:
        // The root's StackView creates the file as it creates any screen.
        emit AppContext::current()->navigator()->replaceRequested(QUrl(step.target), {}, nullptr);
        expected.clear();
        break;
    }
    const bool reached = waitFor([&] {
        if (!screen() || m_stack->property("busy").toBool())
            return false;
        if (!expected.isEmpty())
            return screenName() == expected;
        return screen() != before.data();
    });
    if (!reached) {
        return fail(QStringLiteral("%1 did not appear (showing %2)")
                        .arg(expected.isEmpty() ? step.target : expected, screenName()));
    }
    return true;
}

// The StackView's current item; null until `load` has found the stack.
QQuickItem *Stage::screen() const
{
    return m_stack ? m_stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

// QML component instances have class names such as "DefaultAuthPage_QMLTYPE_3"; the part before
// '_' gives "DefaultAuthPage". Returns an empty string when no screen is shown.
QString Stage::screenName() const
{
    const QQuickItem *item = screen();
    return item ? QString::fromLatin1(item->metaObject()->className()).section(QLatin1Char('_'), 0, 0) : QString();
}

QQuickItem *Stage::find(const QString &objectName) const
{
    return m_window ? findBelow(m_window->contentItem(), objectName) : nullptr;
}

// Clicks at the item's centre in scene coordinates. It fails when no visible item matches or the
// centre lies outside the 420×780 window, for example when the item is scrolled below 780. True
// means the click was sent, not that it was handled.
bool Stage::click(const QString &objectName)
{
    QQuickItem *item = find(objectName);
    if (!item)
        return fail(QStringLiteral("no visible item \"%1\" to click").arg(objectName));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    if (!QRectF(QPointF(0, 0), m_window->size()).contains(centre))
        return fail(QStringLiteral("\"%1\" is outside the window").arg(objectName));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

// Invokes a method with no arguments by name on the current screen; this fails when there is no
// screen or no such invokable method.
bool Stage::call(const char *function)
{
    QQuickItem *item = screen();
    if (!item || !QMetaObject::invokeMethod(item, function))
        return fail(QStringLiteral("%1 has no function %2()").arg(screenName(), QLatin1String(function)));
    return true;
}

// Polls every 10 ms while `qWait` processes events. At the deadline it tests once more, so a
// condition met during the last wait still counts.
bool Stage::waitFor(const std::function<bool()> &condition, int ms)
{
    QDeadlineTimer deadline(std::min(ms, kWaitMs));
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QTest::qWait(10);
    }
    return true;
}

// Returns once no frame has swapped for `kQuietMs`, or when the bound runs out; the caller gets no
// result either way.
void Stage::settleMotion(int boundMs)
{
    constexpr qint64 kQuietMs = 50;   // three ticks of the animation timer
    QDeadlineTimer bound(std::min(boundMs, kWaitMs));
    QElapsedTimer quiet;
    quiet.start();
    int seen = m_frames;
    while (!bound.hasExpired()) {
        QTest::qWait(10);
        // Each new frame restarts the quiet interval.
        if (m_frames != seen) {
            seen = m_frames;
            quiet.restart();
        } else if (quiet.elapsed() >= kQuietMs) {
            return;
        }
    }
}

// Asks for a repaint and waits until the counter passes its current value; returns false if no
// frame arrives within the limit.
bool Stage::nextFrame()
{
    const int target = m_frames + 1;
    m_window->update();
    return waitFor([&] { return m_frames >= target; });
}

bool Stage::settle()
{
    if (!waitFor([&] { return !m_stack->property("busy").toBool(); }))
        return fail(QStringLiteral("the screen stack stayed busy"));
    // Waits for two complete frames after the stack goes idle, not just one.
    for (int i = 0; i < 2; ++i) {
        if (!nextFrame())
            return fail(QStringLiteral("the window drew no frame"));
    }
    return true;
}

bool Stage::shot(const QString &variant)
{
    // For scene "login", variant "error", theme "dark" and language "de", the file is
    // "login-error-dark-de.png" in the output directory.
    QString name = QString::fromLatin1(m_scene.name);
    if (!variant.isEmpty())
        name += QLatin1Char('-') + variant;
    const QString path = QDir(m_outDir).filePath(QStringLiteral("%1-%2-%3.png").arg(name, m_theme, m_language));
    const QImage image = m_window->grabWindow();
    if (image.isNull())
        return fail(QStringLiteral("grabbing the window gave no image"));
    if (!image.save(path))
        return fail(QStringLiteral("could not write %1").arg(path));
    // Recorded before the checks, so a shot that fails a check still counts as saved and `run`
    // takes no extra shot.
    m_saved << path;
    // Read over the bus before the in-process walk moves the focus. The
    // component gallery shows the design's samples, not a screen.
    const bool gallery = QString::fromLatin1(m_scene.name).startsWith(QLatin1String("components"));
    if (checkAccessibilityBus && !gallery) {
        const QStringList faults = AtspiCheck::faults(m_window, m_language);
        if (!faults.isEmpty())
            return fail(QStringLiteral("%1, read over the accessibility bus: %2")
                            .arg(QDir(m_outDir).relativeFilePath(path), faults.join(QStringLiteral(" | "))));
    }
    // The keyboard check also runs for the component gallery.
    if (checkKeyboard) {
        const QStringList off = LanguageCheck::controlsOffTheTabChain(m_window);
        if (!off.isEmpty())
            return fail(QStringLiteral("%1: Tab does not reach %2")
                            .arg(QDir(m_outDir).relativeFilePath(path), off.join(QStringLiteral(", "))));
    }
    if (checkLanguage && !gallery) {
        const QStringList stray = LanguageCheck::strayTexts(m_window, m_language);
        if (!stray.isEmpty())
            return fail(QStringLiteral("%1 holds text of another language: %2")
                            .arg(QDir(m_outDir).relativeFilePath(path), stray.join(QStringLiteral(" | "))));
        const QStringList unnamed = LanguageCheck::unnamedControls(m_window);
        if (!unnamed.isEmpty())
            return fail(QStringLiteral("%1 has controls without an accessible name: %2")
                            .arg(QDir(m_outDir).relativeFilePath(path), unnamed.join(QStringLiteral(" | "))));
    }
    return true;
}

// Only the first failure is kept. Always returning false lets callers write `return fail(...)`.
bool Stage::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
    return false;
}

}
