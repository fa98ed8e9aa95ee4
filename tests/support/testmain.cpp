// Shared main for every test executable: a QCoreApplication (or QGuiApplication
// for tests that need one, chosen by TOVANA_TEST_GUI) around GoogleTest.
#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

int main(int argc, char **argv)
{
    // Tests never open a real window, and find the source and build trees
    // whether they are started by ctest or by hand.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("TOVANA_SOURCE_DIR"))
        qputenv("TOVANA_SOURCE_DIR", TOVANA_SOURCE_DIR_DEFAULT);
    if (!qEnvironmentVariableIsSet("TOVANA_BINARY_DIR"))
        qputenv("TOVANA_BINARY_DIR", TOVANA_BINARY_DIR_DEFAULT);
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (qEnvironmentVariableIsSet("TOVANA_TEST_GUI"))
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    return RUN_ALL_TESTS();
}
