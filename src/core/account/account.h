#pragma once

#include <QString>

// One Xtream Codes account: the server's address and the sign-in to it. It travels whole, from the
// sign-in forms and the stores down to the address builders and the service client, so that the
// password never goes about as a loose text beside the other two.
struct Account {
    QString server;
    QString username;
    QString password;

    bool operator==(const Account &) const = default;
};
