/*
 * Checks the running program's own interface over the AT-SPI accessibility bus. available finds
 * the bus address and stores it, and faults depends on that stored address. faults reads the
 * showing part of this process's accessible tree on a pool thread while the main thread keeps
 * serving the bridge. It reports controls with no spoken name, names holding stray words for the
 * language, and enabled controls that repeated Tab presses never focus. Calls go through one named
 * bus connection, reused once it is open, and the Bus class caches this process's service and root
 * after the first successful lookup.
 */
#include "atspicheck.h"

#include "languagecheck.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <optional>

namespace tovana::screenshots::AtspiCheck {

namespace {

// Every blocking bus call waits at most this long, so an unresponsive peer costs at most 5 s per
// call.
constexpr int kCallTimeoutMs = 5000;
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kPathPrefix = QStringLiteral("/org/a11y/atspi/accessible/");
// The name lets openBus find and reuse an already open connection instead of connecting again for
// every read.
const QString kConnectionName = QStringLiteral("tovana-screenshots-atspi-check");

// AT-SPI states (AtspiStateType), bits of the 64-bit set GetState answers.
constexpr int kStateEditable = 7;
constexpr int kStateEnabled = 8;
constexpr int kStateFocused = 12;
constexpr int kStateSensitive = 24;
constexpr int kStateShowing = 25;

// Tests one bit of the 64-bit state set, for example bit 25 for showing.
bool hasState(quint64 states, int bit)
{
    return (states >> bit) & 1U;
}

// The roles (AT-SPI role names) a user acts on.
bool isControlRole(const QString &role)
{
    static const QSet<QString> roles{
        QStringLiteral("push button"), QStringLiteral("toggle button"), QStringLiteral("check box"),
        QStringLiteral("radio button"), QStringLiteral("entry"), QStringLiteral("password text"),
        QStringLiteral("combo box"), QStringLiteral("slider"), QStringLiteral("spin button"),
        QStringLiteral("list item"), QStringLiteral("menu item"), QStringLiteral("link"),
        QStringLiteral("switch")};
    return roles.contains(role);
}

bool isControl(const QString &role, quint64 states)
{
    // Qt gives an editable field the plain text role; a label is "label".
    return isControlRole(role) || (role == QLatin1String("text") && hasState(states, kStateEditable));
}

// These roles group items; a control inside one counts as reached by Tab when the group itself
// takes the focus.
bool isListRole(const QString &role)
{
    return role == QLatin1String("list") || role == QLatin1String("list box") || role == QLatin1String("table")
        || role == QLatin1String("tree");
}

// While any object with one of these roles shows, only the controls inside one are expected to
// take Tab focus.
bool isPopupRole(const QString &role)
{
    return role == QLatin1String("dialog") || role == QLatin1String("popup menu");
}

// The accessibility bus of the session: the variable a launcher sets, or
// the address the session bus's a11y service hands out.
QString busAddress(QString *why)
{
    // The environment variable wins and needs no session bus. `why` is set only on failure, and an
    // empty result means no bus is available.
    const QString fromEnvironment = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
        *why = QStringLiteral("no session bus");
        return {};
    }
    const QDBusMessage reply = session.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
        QDBus::Block, kCallTimeoutMs);
    // A failed call or an empty reply leaves the address empty, with the reason in `why`.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        *why = QStringLiteral("the session has no accessibility bus (org.a11y.Bus): ") + reply.errorMessage();
        return {};
    }
    return reply.arguments().constFirst().toString();
}

// Blocking calls into this program's own tree over the bus. Only ever used
// off the main thread: the bridge answers on the main thread.
class Bus {
public:
    explicit Bus(QDBusConnection connection) : m_connection(std::move(connection)) {}

    bool connected() const { return m_connection.isConnected(); }

    // Finds this process among the applications the registry knows.
    bool findSelf(QString *why)
    {
        // The statics hold the result of the first successful search, so later Bus objects skip
        // walking the registry.
        if (!s_service.isEmpty()) {
            m_service = s_service;
            m_root = s_root;
            return true;
        }
        const QDBusMessage reply = call(QStringLiteral("org.a11y.atspi.Registry"), kRootPath, kAccessible,
                                        QStringLiteral("GetChildren"));
        if (reply.type() != QDBusMessage::ReplyMessage) {
            *why = QStringLiteral("the registry does not answer: ") + reply.errorMessage();
            return false;
        }
        // Matches each registered application by asking the bus daemon which process owns its
        // service name, and compares that with this process's id.
        const auto pid = QCoreApplication::applicationPid();
        for (const auto &[service, path] : refsOf(reply)) {
            const QDBusMessage owner = m_connection.call(
                QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                               QStringLiteral("org.freedesktop.DBus"),
                                               QStringLiteral("GetConnectionUnixProcessID"))
                    << service,
                QDBus::Block, kCallTimeoutMs);
            if (owner.type() == QDBusMessage::ReplyMessage && !owner.arguments().isEmpty()
                && owner.arguments().constFirst().toLongLong() == pid) {
                m_service = s_service = service;
                m_root = s_root = path;
                return true;
            }
        }
        *why = QStringLiteral("this program is not among the registry's applications");
        return false;
    }

    QString root() const { return m_root; }

    // Each query returns nullopt when the call fails or the reply is empty, so callers can tell a
    // failed read from an empty value.
    std::optional<QString> roleName(const QString &path)
    {
        const QDBusMessage reply = call(m_service, path, kAccessible, QStringLiteral("GetRoleName"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return reply.arguments().constFirst().toString();
    }

    std::optional<QString> name(const QString &path) { return text(path, QStringLiteral("Name")); }
    std::optional<QString> description(const QString &path) { return text(path, QStringLiteral("Description")); }

    std::optional<QString> text(const QString &path, const QString &property)
    {
        const QDBusMessage reply = call(m_service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {kAccessible, property});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        // Properties.Get wraps the value in a variant, which is unwrapped here before conversion
        // to text.
        return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
    }

    std::optional<quint64> states(const QString &path)
    {
        const QDBusMessage reply = call(m_service, path, kAccessible, QStringLiteral("GetState"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        // The state set arrives as an array of 32-bit words, either still marshalled or already
        // converted to a list; both branches fill `words`.
        QList<uint> words;
        const QVariant answer = reply.arguments().constFirst();
        if (answer.canConvert<QDBusArgument>()) {
            const QDBusArgument argument = answer.value<QDBusArgument>();
            argument.beginArray();
            while (!argument.atEnd()) {
                uint word = 0;
                argument >> word;
                words << word;
            }
            argument.endArray();
        } else {
            words = answer.value<QList<uint>>();
        }
        if (words.size() < 2)
            return std::nullopt;
        // Word 0 holds bits 0 to 31 and word 1 holds bits 32 to 63. Fewer than two words counts as
        // a failed read.
        return quint64(words[0]) | (quint64(words[1]) << 32);
    }

    // Keeps only children served by this program's own service and drops references into other
    // applications.
    QList<QString> children(const QString &path)
    {
        QList<QString> out;
        const QDBusMessage reply = call(m_service, path, kAccessible, QStringLiteral("GetChildren"));
        for (const auto &[service, child] : refsOf(reply))
            if (service == m_service)
                out << child;
        return out;
    }

private:
    // A blocking call with the shared timeout. It must run off the main thread, because the bridge
    // that answers it runs on the main thread.
    QDBusMessage call(const QString &service, const QString &path, const QString &interface, const QString &method,
                      const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        return m_connection.call(message, QDBus::Block, kCallTimeoutMs);
    }

    // An a(so) answer: references to accessible objects.
    static QList<std::pair<QString, QString>> refsOf(const QDBusMessage &reply)
    {
        QList<std::pair<QString, QString>> out;
        // A failed call yields an empty list, so a node whose GetChildren fails is treated as a
        // leaf.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return out;
        const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            QString service;
            QDBusObjectPath path;
            argument.beginStructure();
            argument >> service >> path;
            argument.endStructure();
            out.emplace_back(service, path.path());
        }
        argument.endArray();
        return out;
    }

    // This program's name and root on the bus, once found.
    static inline QString s_service;
    static inline QString s_root;

    QDBusConnection m_connection;
    QString m_service;
    QString m_root;
};

// Runs `work` on a pool thread while the main thread keeps handling events,
// so the bridge can answer the calls `work` makes.
template <typename T>
T offTheMainThread(std::function<T()> work)
{
    // The local event loop runs only while the work is unfinished and quits on the watcher's
    // finished signal; meanwhile the main thread can answer bridge calls.
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<T>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(std::move(work)));
    if (!watcher.isFinished())
        loop.exec();
    return watcher.result();
}

// One showing accessible object as read from the bus. list and popup stay -1 when the node has no
// enclosing list or popup.
struct Node {
    QString path;
    QString role;
    QString name;
    QString description;   // read for controls only
    quint64 states = 0;
    int list = -1;    // the nearest enclosing list, as an index into the nodes
    int popup = -1;   // the nearest enclosing sheet, dialog or menu
};

// The tree that was read, or an error message; a non-empty error means the nodes are not to be
// used.
struct Tree {
    QString error;
    QList<Node> nodes;
};

// Reuses the named connection when it is already open, and otherwise connects to the given address
// under that name.
Bus openBus(const QString &address)
{
    QDBusConnection connection(kConnectionName);
    if (!connection.isConnected())
        connection = QDBusConnection::connectToBus(address, kConnectionName);
    return Bus(connection);
}

// Written by available and read by the worker threads.
QString g_address;

// The showing part of the application's tree, depth first (bounded).
Tree readTree()
{
    Tree tree;
    Bus bus = openBus(g_address);
    if (!bus.connected()) {
        tree.error = QStringLiteral("cannot connect to the accessibility bus at ") + g_address;
        return tree;
    }
    if (!bus.findSelf(&tree.error))
        return tree;
    // The limits of 20000 nodes and depth 200 bound the walk over a very large or cyclic tree.
    constexpr int kMaxNodes = 20000;
    std::function<void(const QString &, int, int, int)> visit = [&](const QString &path, int list, int popup, int depth) {
        if (tree.nodes.size() >= kMaxNodes || depth > 200)
            return;
        const std::optional<quint64> states = bus.states(path);
        // An object that is not showing, or whose state cannot be read, is skipped together with
        // its whole subtree.
        if (!states || !hasState(*states, kStateShowing))
            return;
        // Role and name fall back to empty strings when a call fails, and the description is
        // fetched only for controls.
        Node node{path, bus.roleName(path).value_or(QString()), bus.name(path).value_or(QString()), {}, *states, list, popup};
        if (isControl(node.role, node.states))
            node.description = bus.description(path).value_or(QString());
        // The index this node receives becomes the list or popup value passed to its descendants,
        // so each of them points to its nearest enclosing list or popup.
        const int index = int(tree.nodes.size());
        tree.nodes << node;
        if (isListRole(node.role))
            list = index;
        if (isPopupRole(node.role))
            popup = index;
        for (const QString &child : bus.children(path))
            visit(child, list, popup, depth + 1);
    };
    // Each child of the application root starts a walk at depth 0 with no enclosing list or popup.
    for (const QString &window : bus.children(bus.root()))
        visit(window, -1, -1, 0);
    // An empty result is reported as an error instead of as a tree that has no faults.
    if (tree.nodes.isEmpty())
        tree.error = QStringLiteral("the application shows nothing over the bus");
    return tree;
}

// The item behind a path of the bridge ("/org/a11y/atspi/accessible/<id>"),
// for messages and for what the in-process checks leave out too.
QQuickItem *itemOf(const QString &path)
{
    // The trailing number is the QAccessible id the bridge put into the path. An unknown prefix, a
    // non-numeric tail or an unknown id gives nullptr.
    if (!path.startsWith(kPathPrefix))
        return nullptr;
    bool ok = false;
    const QAccessible::Id id = path.mid(kPathPrefix.size()).toUInt(&ok);
    QAccessibleInterface *accessible = ok ? QAccessible::accessibleInterface(id) : nullptr;
    return accessible ? qobject_cast<QQuickItem *>(accessible->object()) : nullptr;
}

// Gives the role followed by the item's objectName, such as "push button okButton", or the bus
// path when the item is unknown or unnamed.
QString describe(const Node &node)
{
    const QQuickItem *item = itemOf(node.path);
    const QString who = item && !item->objectName().isEmpty() ? item->objectName() : node.path;
    return QStringLiteral("%1 %2").arg(node.role, who);
}

// Qt withholds the name of a field that hides what is typed (a password);
// such a field says its label in its description.
bool hidesWhatIsTyped(const Node &node)
{
    const QQuickItem *item = itemOf(node.path);
    // Any echoMode other than 0 counts as hiding what is typed; items without that property never
    // do.
    return item && item->property("echoMode").isValid() && item->property("echoMode").toInt() != 0;
}

// The program's diagnostic lines (the log view) are written in English for
// every language, as support reads them.
bool isDiagnostics(const Node &node)
{
    // Walks up through the item's parents, so a control anywhere inside an item whose name starts
    // with "logLine_" is left out.
    for (const QQuickItem *item = itemOf(node.path); item; item = item->parentItem())
        if (item->objectName().startsWith(QLatin1String("logLine_")))
            return true;
    return false;
}

}

bool available(QString *why)
{
    g_address = busAddress(why);
    return !g_address.isEmpty();
}

QStringList faults(QQuickWindow *window, const QString &language)
{
    // The tree is read on a pool thread, and a read error becomes the only fault reported.
    const Tree tree = offTheMainThread<Tree>(readTree);
    if (!tree.error.isEmpty())
        return {tree.error};

    // While a sheet, dialog or menu shows, only its controls count.
    bool popupShows = false;
    // All showing nodes are scanned before the checks, so a popup anywhere narrows the Tab check
    // for the whole window.
    for (const Node &node : tree.nodes)
        popupShows = popupShows || isPopupRole(node.role);

    QStringList out;
    QList<int> controls;
    for (int i = 0; i < tree.nodes.size(); ++i) {
        const Node &node = tree.nodes[i];
        if (!isControl(node.role, node.states) || isDiagnostics(node))
            continue;
        // A nameless field that hides what is typed is judged by its description instead of its
        // name.
        const QString spoken = node.name.trimmed().isEmpty() && hidesWhatIsTyped(node) ? node.description : node.name;
        if (spoken.trimmed().isEmpty()) {
            out << QStringLiteral("%1 has no name").arg(describe(node));
        } else {
            const QStringList stray = LanguageCheck::strayWords(spoken, language);
            if (!stray.isEmpty())
                out << QStringLiteral("%1 is named \"%2\" [%3]").arg(describe(node), spoken, stray.join(QStringLiteral(", ")));
        }
        // Qt 6.4 does not put a disabled Qt Quick item's state on the bus
        // (it reads as enabled); the item tells.
        const QQuickItem *item = itemOf(node.path);
        // A control is enabled when the bus reports the enabled or the sensitive state and, when
        // the item is known, the item itself is enabled.
        const bool enabled = (hasState(node.states, kStateEnabled) || hasState(node.states, kStateSensitive))
            && (!item || item->isEnabled());
        // Only enabled controls, and while a popup shows only those inside one, are expected to be
        // reached by Tab. Naming faults are still reported for every control.
        if (enabled && (!popupShows || node.popup >= 0))
            controls << i;
    }

    // Tab through the window and read, after each press, which of the
    // controls (or their lists) the bus says has the focus.
    QStringList watched;
    // Each control and its enclosing list are both watched, because focus may land on the list
    // instead of the item.
    for (const int i : std::as_const(controls)) {
        const Node &node = tree.nodes[i];
        watched << node.path;
        if (node.list >= 0)
            watched << tree.nodes[node.list].path;
    }
    watched.removeDuplicates();
    QSet<QString> focused;
    // Three presses per control plus three leaves room to go round the whole focus chain; for
    // example, 4 controls give 15 presses.
    const int presses = int(controls.size()) * 3 + 3;
    for (int press = 0; press < presses && !controls.isEmpty(); ++press) {
        QTest::keyClick(window, Qt::Key_Tab);
        // After each press a worker reads the focused state of every watched path. If the
        // self-lookup fails, that press finds nothing focused.
        const QStringList now = offTheMainThread<QStringList>([&watched] {
            Bus bus = openBus(g_address);
            QString why;
            QStringList paths;
            if (!bus.findSelf(&why))
                return paths;
            for (const QString &path : watched) {
                const std::optional<quint64> states = bus.states(path);
                if (states && hasState(*states, kStateFocused))
                    paths << path;
            }
            return paths;
        });
        for (const QString &path : now)
            focused.insert(path);
    }
    qInfo("read over the accessibility bus: %d showing objects, %d controls, %d of them or their lists focused by Tab",
          int(tree.nodes.size()), int(controls.size()), int(focused.size()));
    for (const int i : std::as_const(controls)) {
        const Node &node = tree.nodes[i];
        // A control counts as reached if it or its enclosing list held the focus after any press.
        const bool reached = focused.contains(node.path) || (node.list >= 0 && focused.contains(tree.nodes[node.list].path));
        if (!reached)
            out << QStringLiteral("%1 is never focused by Tab").arg(describe(node));
    }
    // A fault found more than once is reported only once.
    out.removeDuplicates();
    return out;
}

}
