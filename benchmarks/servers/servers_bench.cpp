// The server list screen with 10,000 servers, offscreen with the software
// renderer (as the product draws):
//
//   BM_FilterKeystroke   one search keystroke on the filter model (typing a
//                        query letter by letter and deleting it again); goal
//                        at most 8 ms per keystroke ("max_ms": the slowest).
//   BM_PageKeystroke     the same keystrokes typed into the page's search
//                        field, until the next frame is on screen.
//   BM_OpenToFirstFrame  creating the page with the stored list until its
//                        first frame is on screen; goal at most 150 ms. /0:
//                        the list already read, as the home screen holds it;
//                        /1: parsed from the (in-memory) store first.
//   BM_ScrollFrames      a scripted scroll from the first tile to the last,
//                        `step` pixels per frame, with probes running, good,
//                        slow and failed among the tiles. A frame's time is
//                        the scroll step (the list places its tiles) plus the
//                        render loop's frame (polish, sync, render, flush);
//                        counters "max_ms", "p99_ms", "mean_ms". Goal: no
//                        frame over 16 ms. SERVERS_BENCH_GRAB=<file.png>
//                        saves the window at the 200th frame.
//
// Probes are replaced by an instant fake; QT_QPA_UPDATE_IDLE_TIME=0 lets the
// offscreen platform render a requested frame at once.
#include "storage/cacheutil.h"
#include "storage/settings.h"
#include "ui/appcontext.h"
#include "ui/fontloader.h"
#include "ui/iconimageprovider.h"
#include "ui/serversfiltermodel.h"
#include "ui/serverslistmodel.h"
#include "ui/serverslistpage.h"
#include "ui/serversprobes.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kServers = 10'000;

const char *const kPlaces[] = {"🇸🇬 Singapore", "🇯🇵 Tokyo", "Hà Nội VNPT", "🇭🇰 Hong Kong", "🇰🇷 Seoul",
                               "🇩🇪 Frankfurt", "Đài Loan", "HCM Viettel", "🇺🇸 Los Angeles", "🇳🇱 Amsterdam",
                               "🇬🇧 London", "🇫🇷 Paris"};
const char *const kFlags[] = {"SG", "JP", "VN", "HK", "KR", "DE", "TW", "VN", "US", "NL", "GB", "FR"};
const char *const kSchemes[] = {"vless", "trojan", "ss", "vmess", "hysteria2"};

std::vector<tovana::Server> servers()
{
    std::vector<tovana::Server> list;
    list.reserve(kServers);
    for (int i = 0; i < kServers; ++i) {
        tovana::Server s;
        char number[8];
        std::snprintf(number, sizeof number, "%04d", i);
        s.name = std::string(kPlaces[i % 12]) + " " + number + (i % 7 == 0 ? " · Premium" : "");
        s.flag = kFlags[i % 12];
        s.data = std::string(kSchemes[i % 5]) + "://id-" + number + "@198.51.100." + std::to_string(i % 250 + 1)
            + ":443?security=tls#" + number;
        list.push_back(std::move(s));
    }
    return list;
}

// The keystrokes of typing `query` and deleting it again, as successive filter texts.
std::vector<QString> keystrokes(const QString &query)
{
    std::vector<QString> texts;
    for (int n = 1; n <= query.size(); ++n)
        texts.push_back(query.left(n));
    for (int n = int(query.size()) - 1; n >= 0; --n)
        texts.push_back(query.left(n));
    return texts;
}

// Texts of the search keystrokes of BM_FilterKeystroke and BM_PageKeystroke.
std::vector<QString> typedTexts()
{
    std::vector<QString> texts;
    for (const char *query : {"singapore 01", "hà nội", "tokyo 4", "premium", "zz"}) {
        for (QString &text : keystrokes(QString::fromUtf8(query)))
            texts.push_back(std::move(text));
    }
    return texts;
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_FilterKeystroke(benchmark::State &state)
{
    tovana::ServerListModel model;
    model.setServers(servers());
    tovana::ServerFilterModel filter;
    filter.setServerModel(&model);
    const std::vector<QString> texts = typedTexts();
    size_t next = 0;
    double worst = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        filter.setFilterText(texts[next]);
        benchmark::DoNotOptimize(filter.count());
        const double ms = msSince(timer);
        state.SetIterationTime(ms / 1000.0);
        worst = std::max(worst, ms);
        next = (next + 1) % texts.size();
    }
    state.counters["max_ms"] = worst;
    state.counters["servers"] = kServers;
}
BENCHMARK(BM_FilterKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond);

// A window with the engine and the application's singletons, shared by the page benchmarks.
class Stage {
public:
    Stage()
    {
        window.resize(420, 780);
        window.setColor(Qt::white);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        tovana::installImageProviders(engine);
        window.show();
        // The window's own first frame, before any page.
        waitForFrame();
    }

    // Creates the page inside the window.
    QQuickItem *createPage(const QVariantMap &properties)
    {
        if (!component)
            component = std::make_unique<QQmlComponent>(
                &engine, QUrl(QStringLiteral("qrc:/qt/qml/Tovana/qml/screens/servers/ServerListPage.qml")));
        QObject *object = component->beginCreate(engine.rootContext());
        auto *page = qobject_cast<QQuickItem *>(object);
        if (!page) {
            std::fprintf(stderr, "%s\n", qPrintable(component->errorString()));
            std::abort();
        }
        page->setParentItem(window.contentItem());
        component->setInitialProperties(object, properties);
        component->completeCreate();
        return page;
    }

    // Runs the event loop until the next frame was swapped; false after 5 s.
    bool waitForFrame()
    {
        QEventLoop loop;
        bool swapped = false;
        auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
            swapped = true;
            loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        window.update();
        loop.exec();
        QObject::disconnect(connection);
        return swapped;
    }

    QQuickWindow window;
    QQmlEngine engine;
    std::unique_ptr<QQmlComponent> component;
};

Stage &stage()
{
    static Stage instance;
    return instance;
}

QVariantMap pageProperties(int currentIndex)
{
    return {{QStringLiteral("width"), 420}, {QStringLiteral("height"), 780},
            {QStringLiteral("currentIndex"), currentIndex}};
}

void BM_OpenToFirstFrame(benchmark::State &state)
{
    const bool cold = state.range(0) != 0;
    Stage &s = stage();
    QElapsedTimer timer;
    int index = 0;
    for (auto _ : state) {
        if (cold)
            tovana::Utils::clearListDataCache();
        timer.start();
        QQuickItem *page = s.createPage(pageProperties(index));
        if (!s.waitForFrame()) {
            state.SkipWithError("no frame within 5 s");
            break;
        }
        state.SetIterationTime(msSince(timer) / 1000.0);
        index = (index + 3331) % kServers;  // a different selection each time
        delete page;
        s.waitForFrame();
    }
    state.counters["servers"] = kServers;
}
// 0: the list already read (the home screen read it); 1: parsed from the store first.
BENCHMARK(BM_OpenToFirstFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// One keystroke in the page's search field until the filtered list is on
// screen (the field's text set, then the next frame).
void BM_PageKeystroke(benchmark::State &state)
{
    Stage &s = stage();
    QQuickItem *page = s.createPage(pageProperties(0));
    s.waitForFrame();
    QObject *field = page->findChild<QObject *>(QStringLiteral("searchField"));
    if (!field) {
        state.SkipWithError("the page has no search field");
        return;
    }
    const std::vector<QString> texts = typedTexts();
    size_t next = 0;
    double worst = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        field->setProperty("text", texts[next]);
        if (!s.waitForFrame()) {
            state.SkipWithError("no frame within 5 s");
            break;
        }
        const double ms = msSince(timer);
        state.SetIterationTime(ms / 1000.0);
        worst = std::max(worst, ms);
        next = (next + 1) % texts.size();
    }
    state.counters["max_ms"] = worst;
    delete page;
    s.waitForFrame();
}
BENCHMARK(BM_PageKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// Times the render loop's frames: from the window's update request to the swap.
class FrameClock : public QObject {
public:
    explicit FrameClock(QQuickWindow *window)
        : m_window(window)
    {
        window->installEventFilter(this);
    }
    ~FrameClock() override { m_window->removeEventFilter(this); }

    double lastFrameMs() const { return m_last; }
    void start() { m_timer.start(); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            m_timer.start();
        return false;
    }

public:
    void swapped() { m_last = msSince(m_timer); }

private:
    QQuickWindow *m_window;
    QElapsedTimer m_timer;
    double m_last = 0;
};

void BM_ScrollFrames(benchmark::State &state)
{
    const int step = int(state.range(0));
    Stage &s = stage();
    QQuickItem *page = s.createPage(pageProperties(0));
    s.waitForFrame();
    auto *listState = page->findChild<tovana::ServerListState *>(QStringLiteral("serverListState"));
    auto *list = page->findChild<QQuickItem *>(QStringLiteral("serverList"));
    if (!listState || !list) {
        state.SkipWithError("the page has no list");
        return;
    }
    // Every state on screen: probes running, good, slow, failed, none yet.
    QVariantList latencies;
    for (int i = 0; i < kServers; ++i) {
        switch (i % 5) {
        case 0: latencies << QStringLiteral("loading"); break;
        case 1: latencies << 42 + i % 200; break;
        case 2: latencies << 300 + i % 900; break;
        case 3: latencies << -1; break;
        default: latencies << QVariant(); break;
        }
    }
    listState->showLatencies(latencies);
    s.waitForFrame();

    FrameClock clock(&s.window);
    QObject::connect(&s.window, &QQuickWindow::frameSwapped, &clock, [&clock] { clock.swapped(); });
    std::vector<double> frames;
    QElapsedTimer stepTimer;
    // SERVERS_BENCH_GRAB=<file.png>: what the 200th frame showed.
    const QString grabPath = qEnvironmentVariable("SERVERS_BENCH_GRAB");
    for (auto _ : state) {
        frames.clear();
        list->setProperty("contentY", 0);
        s.waitForFrame();
        const double end = list->property("contentHeight").toDouble() - list->height();
        for (double y = step; y <= end + step; y += step) {
            stepTimer.start();
            list->setProperty("contentY", std::min(y, end));
            const double stepMs = msSince(stepTimer);
            if (!s.waitForFrame()) {
                state.SkipWithError("no frame within 5 s");
                break;
            }
            frames.push_back(stepMs + clock.lastFrameMs());
            if (frames.size() == 200 && !grabPath.isEmpty())
                s.window.grabWindow().save(grabPath);
        }
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        double sum = 0;
        for (double f : frames)
            sum += f;
        state.counters["frames"] = double(frames.size());
        state.counters["max_ms"] = frames.back();
        state.counters["p99_ms"] = frames[std::min(frames.size() - 1, size_t(double(frames.size()) * 0.99))];
        state.counters["mean_ms"] = sum / double(frames.size());
        state.counters["over_16ms"] = double(std::count_if(frames.begin(), frames.end(), [](double f) { return f > 16.0; }));
    }
    delete page;
    s.waitForFrame();
}
// One tile (82 px with its spacing) per frame, and a whole page per frame.
BENCHMARK(BM_ScrollFrames)->Arg(82)->Arg(700)->Iterations(1)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    tovana::CacheUtil::useInMemoryForTests();
    tovana::FontLoader::loadBundledFonts();
    tovana::AppContext context;
    context.registerForQml();
    context.loadMessages();
    tovana::ServerProbes::setDefaultProbe([](QString) -> QCoro::Task<int> { co_return 42; });
    {
        // Stored and read once, as the home screen has it when it opens the list.
        tovana::Utils::setListData(servers());
        benchmark::DoNotOptimize(tovana::Utils::getListData().size());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
