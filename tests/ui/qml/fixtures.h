#pragma once

// Test-only QML types of one area, registered in the "Tovana" module once the
// application object exists (qmltestmain.cpp calls each of these).
void registerSettingsFixtures();   // fixtures_settings.cpp: tst_settings*.qml
void registerAccountFixtures();    // fixtures_account.cpp: subscription sheet, update and password dialogs
void registerAboutFixtures();      // fixtures_about.cpp: about screen and support sheets
void registerLogsFixtures();       // fixtures_logs.cpp: the log screen
void registerServersFixtures();    // fixtures_servers.cpp: autostart home and tray (tst_servers*.qml)
