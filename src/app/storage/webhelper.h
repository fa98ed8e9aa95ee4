#pragma once

#include <QString>

#include <QCoroTask>

// Accessors of the signed-in state and the account's credentials.
namespace tovana::WebHelper {

bool getLogin();                       // isLoginWeb, default false
QCoro::Task<void> setLogin(bool b);
QString getEmail();                    // email, "" when absent
QCoro::Task<bool> setEmail(QString text);
QString getPassword();                 // password (secure store), "" when absent
QCoro::Task<bool> setPassword(QString text);

}
