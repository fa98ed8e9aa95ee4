#pragma once

namespace tovana::shell {

// Hands the platform's facilities to the application, once, before the
// first frame, in this order.
void registerGeneratedPlugins();

void registerDeviceInfo();
void registerSecureStore();
void registerPreferenceStore();
void registerPackageInfo();
void registerStandardPaths();
void registerUrlLauncher();
void registerWebView();

}
