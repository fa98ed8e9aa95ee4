#pragma once

#include <QString>
#include <QStringList>

namespace tovana {

// The last filter every diagnostic line passes before it is written anywhere
// (standard error, the in-memory log the log screen shows, copied
// diagnostics). In this order, it replaces
// - a URL by its scheme and host (its user, path and query can carry a token
//   or a link's password), everything up to the next white space counting
//   as the URL; a link whose "host" is not a host name (vmess:// and other
//   Base64 bodies) by its scheme alone;
// - the value of "Bearer ..." and of JSON fields (plain, or escaped inside
//   a JSON string) and parameters whose name is a credential's, any name
//   ending in key, password, token or secret among them;
// - UUID-shaped text (the credentials of vmess/vless links and of the
//   platform) and 32-or-more hex digits (the hardware identifier is an MD5);
// - last, every secret known at this moment: the secrets of the secure store
//   (the session token, the account password, the administrator password)
//   as the store holds them, and every text held with Hold (a password while
//   it is being checked, a test's known values).
// The fixed prefix of a line ("GetURL Error: ", "Log Desktop: ", ...) never
// matches any of these and stays as it was. Callable from any thread; the
// store's secrets are read on the application's thread only (other threads
// use the last values read there).
class LogMask {
public:
    static QString apply(const QString &line);

    static QString maskedText() { return QStringLiteral("<masked>"); }

    // A secret known for the lifetime of this object. Texts of fewer than 4
    // characters are not held (they would mask ordinary words).
    class Hold {
    public:
        explicit Hold(QString secret);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        QString m_secret;
    };

    // The values of credential-named fields anywhere in a JSON text (the
    // passwords, ids and private keys of a core configuration; public keys
    // are no secrets), each once: what to hold while that text is in use.
    // Nothing for text that is not JSON.
    static QStringList credentialsIn(const QString &jsonText);

    // The secrets held now (Hold plus the store's), longest first. For tests.
    static QStringList knownSecrets();
};

}
