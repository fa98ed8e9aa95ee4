/*
 * Drives the subscription switch sheet. load and switchTo start coroutines that the caller does
 * not wait on. Each coroutine holds a QPointer and checks it after every co_await, because the
 * sheet may be deleted meanwhile. isShown (not disposed) also keeps a closed sheet from changing
 * state or showing toasts. The loading and switching flags and the card list are all announced
 * through changed.
 */
#include "account/subscriptionswitcher.h"

#include "account/accountlog.h"
#include "account/apihelper.h"
#include "account/panelanswers.h"
#include "frame/application.h"
#include "frame/toaster.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>

#include <stdexcept>

namespace tovana {

SubscriptionSwitcher::SubscriptionSwitcher(SwitchedCallback onSwitched, QObject *parent, std::optional<WebModel> web)
    : QObject(parent)
    , _onSwitched(std::move(onSwitched))
    , _web(std::move(web))
{
}

QVariantList SubscriptionSwitcher::cardsVariant() const
{
    QVariantList list;
    list.reserve(qsizetype(_cards.size()));
    for (const auto &card : _cards)
        list.append(card.toVariantMap());
    return list;
}

void SubscriptionSwitcher::toast(const QString &text) const
{
    // A disposed sheet shows no toast, and no toast is shown when the application has no toaster.
    if (!isShown())
        return;
    if (Toaster *toaster = Application::toaster())
        toaster->showToast(text, ToastType::info);
}

void SubscriptionSwitcher::load()
{
    _fetchPackages();
}

QCoro::Task<void> SubscriptionSwitcher::_fetchPackages()
{
    if (!isShown())
        co_return;
    _loading = true;
    emit changed();
    QPointer<SubscriptionSwitcher> self(this);
    // Without an injected web model, the current one is looked up on each call.
    const auto answer = co_await ApiHelper::fetchSubscriptions(_web.value_or(WebModel::getWeb()), ScreenRef(this));
    // After dispose, loading stays true and the cards stay as they were.
    if (!self || !self->isShown())
        co_return;
    // The in-use subscription is read after the answer arrives, so a switch made in between is
    // reflected.
    std::vector<SubscriptionCard> cards = PanelAnswers::cardsOf(answer, CurrentSubscription::fromStored());
    _cards = std::move(cards);
    _loading = false;
    emit changed();
}

void SubscriptionSwitcher::switchTo(qint64 id)
{
    _handleSwitch(id);
}

QCoro::Task<void> SubscriptionSwitcher::_handleSwitch(qint64 id)
{
    // The flag turns away a second switch while one is still running.
    if (!isShown() || _switching)
        co_return;
    _switching = true;
    emit changed();
    QPointer<SubscriptionSwitcher> self(this);
    try {
        const auto answer = co_await ApiHelper::switchSubscription(_web.value_or(WebModel::getWeb()), id, ScreenRef(this));
        // nullopt counts as a failed switch and gets the failure toast.
        const std::optional<QString> subscription = PanelAnswers::switchedSubscriptionOf(answer, QDateTime::currentMSecsSinceEpoch());
        if (!subscription) {
            if (self)
                self->toast(QCoreApplication::translate("Tovana", "Đổi gói thất bại"));
        } else {
            // Both stores run even if the sheet was closed meanwhile; only the toast, callback and
            // signals depend on isShown.
            const bool infoStored = co_await Utils::setSubscribeInfo(*subscription);
            const bool idStored = co_await CacheUtil::setString(QString::fromLatin1(Keys::ACTIVE_SUB_ID), QString::number(id));
            // A failed write goes to the catch below, which logs it and shows it as an error
            // toast.
            if (!infoStored || !idStored)
                throw std::runtime_error(
                    QCoreApplication::translate("Tovana", "the new subscription could not be stored").toStdString());
            if (self && self->isShown()) {
                self->toast(QCoreApplication::translate("Tovana", "Đổi gói thành công!"));
                // The callback may delete the sheet, so self is checked again before each signal.
                if (self->_onSwitched)
                    self->_onSwitched();
                if (self) {
                    emit self->switched();
                }
                if (self)
                    emit self->closeRequested(true);
            }
        }
    } catch (const std::exception &e) {
        qCDebug(lcAccount).noquote() << "Switch subscription error: " + QString::fromUtf8(e.what());
        if (self)
            self->toast(QCoreApplication::translate("Tovana", "Lỗi: ") + QString::fromUtf8(e.what()));
    }
    // A disposed sheet keeps switching true.
    if (self && self->isShown()) {
        self->_switching = false;
        emit self->changed();
    }
}

}
