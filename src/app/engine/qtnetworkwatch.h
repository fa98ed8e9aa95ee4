#pragma once

#include "engine/networkevents.h"

namespace tovana {

// Network changes from Qt's network information (the system's reachability
// service on macOS): a change of reachability or of the medium (Wi-Fi,
// Ethernet...) is reported once it has come back to online. Without a
// backend nothing is ever reported.
class QtNetworkWatch : public NetworkEvents {
    Q_OBJECT

public:
    explicit QtNetworkWatch(QObject *parent = nullptr);
    bool listening() const { return m_listening; }

private:
    bool m_listening = false;
    bool m_wasOffline = false;
};

}
