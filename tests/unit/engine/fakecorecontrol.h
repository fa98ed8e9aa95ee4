#pragma once

#include <QByteArray>

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace enginetest {

// The FakeCore_* controls of a fake core library that is already loaded.
class FakeCoreControl {
public:
    explicit FakeCoreControl(const char *path = FAKECORE_PATH)
    {
        m_lib = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
        if (!m_lib)
            m_lib = dlopen(path, RTLD_NOW);
        if (!m_lib)
            throw std::runtime_error(std::string("cannot open ") + path);
    }

    void reset() { call<void (*)()>("FakeCore_Reset")(); }
    void setStartResult(const char *text) { call<void (*)(const char *)>("FakeCore_SetStartResult")(text); }
    // The core stops by itself: CoreRunning answers 0.
    void die() { call<void (*)()>("FakeCore_Die")(); }
    void setTraffic(const char *text) { call<void (*)(const char *)>("FakeCore_SetTraffic")(text); }
    // Probes answer `delay`; with `barrier` > 0 each waits until that many run at once (else -1).
    void setDelay(long long delay, int barrier = 0) { call<void (*)(long long, int)>("FakeCore_SetDelay")(delay, barrier); }
    int calls(const char *name) { return call<int (*)(const char *)>("FakeCore_Calls")(name); }
    QByteArray last(const char *name)
    {
        QByteArray out(1 << 16, '\0');
        call<void (*)(const char *, char *, int)>("FakeCore_Last")(name, out.data(), int(out.size()));
        return QByteArray(out.constData());
    }

private:
    template <typename Fn>
    Fn call(const char *name)
    {
        auto fn = reinterpret_cast<Fn>(dlsym(m_lib, name));
        if (!fn)
            throw std::runtime_error(std::string("fake core lacks ") + name);
        return fn;
    }

    void *m_lib = nullptr;
};

}
