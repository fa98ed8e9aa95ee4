#pragma once

#include <QString>

namespace tovana {

// The account panel's address. Endpoint URLs are the base URL, "/" and the
// endpoint path.
class WebModel {
public:
    WebModel() = default;
    explicit WebModel(QString baseUrl)
        : _baseUrl(std::move(baseUrl))
    {
    }

    // A fresh model from the process configuration's panel base URL.
    static WebModel getWeb();

    const QString &baseUrl() const { return _baseUrl; }
    // The absolute URL of `path` ("api/v3/user/info").
    QString endpoint(const QString &path) const;

private:
    QString _baseUrl;
};

}
