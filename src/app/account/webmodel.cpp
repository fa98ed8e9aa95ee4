/*
 * Builds account panel endpoint URLs by joining the configured base URL, a slash and a path.
 */
#include "account/webmodel.h"

#include "storage/appconfig.h"

namespace tovana {

WebModel WebModel::getWeb()
{
    return WebModel(AppConfig::instance().panelBaseUrl);
}

QString WebModel::endpoint(const QString &path) const
{
    return _baseUrl + u'/' + path;
}

}
