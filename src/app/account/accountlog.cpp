/*
 * Defines both account logging categories; HTTP tracing below info level starts off.
 */
#include "account/accountlog.h"

namespace tovana {

Q_LOGGING_CATEGORY(lcAccount, "tovana.account")
Q_LOGGING_CATEGORY(lcHttp, "tovana.account.http", QtInfoMsg)

}
