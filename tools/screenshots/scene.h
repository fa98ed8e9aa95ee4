#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

namespace tovana::screenshots {

// One value written into the fresh in-memory store before the root loads:
// a bool, a whole number or a text (see storage/keys.h for the names).
struct StoreValue {
    const char *key;
    QVariant value;
};

// How a scene reaches its screen once the root shows the start screen.
struct Step {
    enum class Kind {
        Start,   // stay on the start screen (its wait is made very long)
        Await,   // let the start screen move on by itself, to `target`
        Direct,  // Navigator::replace(RoutePage::direct(target))
        Route,   // push the route table's page for the path `target`
        Qml,     // show the QML file at the URL `target` in place of the start screen
    };
    Kind kind = Kind::Start;
    QString target;

    static Step start() { return {Kind::Start, {}}; }
    static Step await(const char *screen) { return {Kind::Await, QString::fromLatin1(screen)}; }
    static Step direct(const char *screen) { return {Kind::Direct, QString::fromLatin1(screen)}; }
    static Step route(const char *path) { return {Kind::Route, QString::fromLatin1(path)}; }
    static Step qml(const char *url) { return {Kind::Qml, QString::fromLatin1(url)}; }
};

class Stage;

// Drives the screen before the grab. Returns false (after Stage::fail) when
// the screen did not do what was expected.
using Act = std::function<bool(Stage &)>;

struct Scene {
    const char *name;
    const char *note;                  // one line for --list
    std::vector<StoreValue> store;     // written before the root loads
    Step step;
    Act act;                           // optional
};

// The scenes, in the order they are rendered (scenes.cpp): the first-launch,
// sign-in, home and server-list scenes, then those of the other files.
const std::vector<Scene> &allScenes();
std::vector<Scene> settingsScenes();   // scenes_settings.cpp
std::vector<Scene> accountScenes();    // scenes_account.cpp: subscription sheet, update and password dialogs
std::vector<Scene> aboutScenes();      // scenes_about.cpp: about, support sheets, web page
std::vector<Scene> serversScenes();    // scenes_servers.cpp: the server list in order of latency
std::vector<Scene> logsScenes();       // scenes_logs.cpp: the log screen

// One rendering of one scene: a fresh store, a fresh engine with the real
// root, one theme and one language. Acts use it to find and drive items
// and to take extra grabs.
class Stage {
public:
    Stage(const Scene &scene, QString theme, QString language, QString outDir);
    ~Stage();
    Stage(const Stage &) = delete;
    Stage &operator=(const Stage &) = delete;

    // Everything up to the saved PNG(s). False with error() set on failure.
    bool run();
    QString error() const { return m_error; }
    QStringList saved() const { return m_saved; }

    // For acts.
    QQuickWindow *window() const { return m_window; }
    QQuickItem *stack() const { return m_stack; }
    QQuickItem *screen() const;          // the StackView's current item
    QString screenName() const;          // its QML type name ("LanguageSelectPage")
    QString theme() const { return m_theme; }
    QString language() const { return m_language; }

    // The visible item with this objectName below the window's content, or null.
    QQuickItem *find(const QString &objectName) const;
    // A left click in the middle of the item with this objectName.
    bool click(const QString &objectName);
    // Calls a QML function without arguments on the current screen.
    bool call(const char *function);
    // Waits for `condition` up to `ms` milliseconds, handling events.
    bool waitFor(const std::function<bool()> &condition, int ms = 5000);
    // Waits until nothing on the window moves: no frame drawn for three
    // animation ticks. A screen whose animation never ends (a spinner, the
    // connected pulse) is taken as it is after `boundMs`.
    void settleMotion(int boundMs = 2000);
    // The stack is not busy and two more frames were drawn.
    bool settle();
    // Saves the window as <scene>[-<variant>]-<theme>-<language>.png.
    bool shot(const QString &variant = {});
    // With this on, shot() also fails when the screen holds text of another
    // language than the stage's (LanguageCheck).
    static inline bool checkLanguage = false;
    // With this on, shot() also fails when Tab does not reach every control
    // that takes the keyboard (walked after the grab; it moves the focus).
    static inline bool checkKeyboard = false;
    // With this on, shot() also fails when the tree a screen reader reads
    // over the accessibility bus has a control without a name in the
    // stage's language, or one Tab never focuses (AtspiCheck).
    static inline bool checkAccessibilityBus = false;
    // Records the reason of a failure; returns false for `return stage.fail(...)`.
    bool fail(const QString &message);

private:
    bool load();
    bool reach();
    bool nextFrame();

    const Scene &m_scene;
    QString m_theme;
    QString m_language;
    QString m_outDir;
    QString m_error;
    QStringList m_saved;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_stack = nullptr;
    int m_frames = 0;
};

}
