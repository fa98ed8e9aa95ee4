// Main for tests that need a GUI application (fonts, windows, the clipboard):
// offscreen, drawn by the software scene graph unless told otherwise.
#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (!qEnvironmentVariableIsSet("TOVANA_SOURCE_DIR"))
        qputenv("TOVANA_SOURCE_DIR", TOVANA_SOURCE_DIR_DEFAULT);
    if (!qEnvironmentVariableIsSet("TOVANA_BINARY_DIR"))
        qputenv("TOVANA_BINARY_DIR", TOVANA_BINARY_DIR_DEFAULT);
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
