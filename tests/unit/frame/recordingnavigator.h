/*
 * Stands in for tovana::Navigator by appending one Entry per call to the public entries vector, in
 * call order, so tests can check the kind, path, screen and model of each navigation instead of
 * showing screens.
 */
#pragma once

#include "frame/navigator.h"

#include <QString>

#include <memory>
#include <vector>

namespace frametest {

// Records every navigation instead of showing screens.
class RecordingNavigator : public tovana::Navigator {
public:
    enum class Kind { Push, Replace, ReplaceAll, Pop };
    struct Entry {
        Kind kind;
        QString path;
        QString screen;
        std::shared_ptr<QObject> model;
    };

    void push(tovana::RoutePage page) override { record(Kind::Push, std::move(page)); }
    void replace(tovana::RoutePage page) override { record(Kind::Replace, std::move(page)); }
    void replaceAll(tovana::RoutePage page) override { record(Kind::ReplaceAll, std::move(page)); }
    // A pop carries no page, so its path and screen stay empty and its model is null.
    void pop() override { entries.push_back(Entry{Kind::Pop, {}, {}, nullptr}); }

    std::vector<Entry> entries;

private:
    void record(Kind kind, tovana::RoutePage page)
    {
        // Takes the model out of the page's owning pointer into a shared_ptr, so clearing entries
        // destroys it; the web-view test relies on this to end a visit.
        entries.push_back(Entry{kind, page.path, page.screen, std::shared_ptr<QObject>(page.model.release())});
    }
};

}
