#pragma once

#include "core/utils/lifetime.h"
#include "data/models/user_info.h"

#include <QObject>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class PreferencesHelper;

// The account screen's state: the account information stored at sign-in, and the logout. One
// instance for the whole run, owned by the root.
class AccountProvider : public QObject {
    Q_OBJECT
    // The card's rows in order: {label (untranslated), value}; "--" where nothing is stored.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool isLoggingOut READ isLoggingOut NOTIFY changed)
public:
    // forgetCatalogue: empties the catalogue cache and brings the catalogue's state holders back to
    // their start.
    AccountProvider(PreferencesHelper &preferences, std::function<QCoro::Task<>()> forgetCatalogue,
                    QObject *parent = nullptr);
    ~AccountProvider() override;

    std::optional<UserInfo> userInfo() const;
    QVariantList rows() const;
    bool isLoggingOut() const { return m_isLoggingOut; }

    // Clears every preference (the passwords leave the keyring with them), empties the catalogue
    // cache and resets the catalogue's holders; the favorites stay. Ends with loggedOut(), also
    // when a store failed (the failure is logged): the user is signed out either way.
    QCoro::Task<> logout();
    Q_INVOKABLE void requestLogout() { logout(); }

signals:
    void changed();
    void loggedOut();

private:
    PreferencesHelper &m_preferences;
    std::function<QCoro::Task<>()> m_forgetCatalogue;
    bool m_isLoggingOut = false;
    // What this object waits on never resumes it once it has gone.
    Lifetime m_life;
};
