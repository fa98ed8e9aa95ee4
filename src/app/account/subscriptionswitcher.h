#pragma once

#include "account/subscriptioncard.h"
#include "account/webmodel.h"

#include <QObject>
#include <QVariantList>

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace tovana {

// The subscription switch sheet: the account's subscriptions as cards, the
// one in use marked, and the switch to another one, which is remembered
// under ACTIVE_SUB_ID for every later subscription fetch. The sheet loads its
// list once (load()); a successful switch runs the sheet's callback and asks
// to close it with the result true.
class SubscriptionSwitcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool switching READ switching NOTIFY changed)
    // The cards, as SubscriptionCard::toVariantMap gives them.
    Q_PROPERTY(QVariantList cards READ cardsVariant NOTIFY changed)
    // Loaded, and the account has no subscription to show.
    Q_PROPERTY(bool empty READ empty NOTIFY changed)

public:
    using SwitchedCallback = std::function<void()>;

    explicit SubscriptionSwitcher(SwitchedCallback onSwitched = {}, QObject *parent = nullptr,
                                  std::optional<WebModel> web = std::nullopt);

    bool loading() const { return _loading; }
    bool switching() const { return _switching; }
    bool empty() const { return !_loading && _cards.empty(); }
    const std::vector<SubscriptionCard> &cards() const { return _cards; }
    QVariantList cardsVariant() const;
    bool isShown() const { return !_disposed; }

    // Fetches the list; run once when the sheet opens.
    Q_INVOKABLE void load();
    QCoro::Task<void> _fetchPackages();
    // Makes subscription `id` the active one; ignored while a switch runs.
    Q_INVOKABLE void switchTo(qint64 id);
    QCoro::Task<void> _handleSwitch(qint64 id);

    // The sheet was closed: nothing changes it any more.
    Q_INVOKABLE void dispose() { _disposed = true; }

signals:
    void changed();
    // After a successful switch, once the callback ran.
    void switched();
    // The sheet asks to be closed, with its result.
    void closeRequested(bool result);

private:
    void toast(const QString &text) const;

    SwitchedCallback _onSwitched;
    std::optional<WebModel> _web;
    bool _loading = true;
    bool _switching = false;
    bool _disposed = false;
    std::vector<SubscriptionCard> _cards;
};

}
