/*
 * Follows logind on the system bus to tell whether the user is away. start subscribes to
 * PrepareForSleep and asks asynchronously for this process's session. If there is one,
 * watchSession subscribes to its PropertiesChanged and reads Active once through askActive. Every
 * answer or signal ends in update, which keeps both flags and emits awayChanged only when isAway
 * flips.
 */
#include "driver/SessionWatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <unistd.h>

namespace {
const QString Login = QStringLiteral("org.freedesktop.login1");
const QString ManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString ManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString SessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");
}  // namespace

SessionWatcher::SessionWatcher(QObject* parent) : QObject(parent) {}

void SessionWatcher::start() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    // Sleep is subscribed to before the session is known, so it counts even when no session is
    // found.
    bus.connect(Login, ManagerPath, ManagerInterface, QStringLiteral("PrepareForSleep"), this,
                SLOT(prepareForSleep(bool)));
    // The session this process belongs to, as logind counts it (by its control group, so a
    // start through the tool or at login both belong to the user's session).
    QDBusMessage call = QDBusMessage::createMethodCall(Login, ManagerPath, ManagerInterface,
                                                       QStringLiteral("GetSessionByPID"));
    call << quint32(::getpid());
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    // The watcher is deleted later, since it is the sender of the signal being handled.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        w->deleteLater();
        // Outside a session (a service of its own) only sleep counts.
        if (reply.isValid())
            watchSession(reply.value().path());
    });
}

void SessionWatcher::watchSession(const QString& path) {
    sessionPath_ = path;
    // The subscription comes before askActive, so a change that follows the Get is not missed.
    QDBusConnection::systemBus().connect(
        Login, path, Properties, QStringLiteral("PropertiesChanged"), this,
        SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    askActive();
}

// Properties.Get answers with a variant, read here as a bool. A failed call leaves the flags as
// they were.
void SessionWatcher::askActive() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(Login, sessionPath_, Properties, QStringLiteral("Get"));
    call << SessionInterface << QStringLiteral("Active");
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QDBusVariant> reply = *w;
        w->deleteLater();
        if (reply.isValid())
            update(sleeping_, reply.value().variant().toBool());
    });
}

// Each source updates only its own flag and keeps the other's last value.
void SessionWatcher::prepareForSleep(bool sleeping) {
    update(sleeping, active_);
}

void SessionWatcher::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                       const QStringList& invalidated) {
    if (interface != SessionInterface)
        return;
    // Only the Active property of the Session interface counts. When it is sent without a value,
    // as invalidated, it is asked for again.
    const auto active = changed.constFind(QStringLiteral("Active"));
    if (active != changed.cend())
        update(sleeping_, active->toBool());
    else if (invalidated.contains(QStringLiteral("Active")))
        askActive();
}

// For example, with the machine asleep and the session inactive, waking up leaves the user away,
// so nothing is emitted.
void SessionWatcher::update(bool sleeping, bool active) {
    const bool wasAway = isAway();
    sleeping_ = sleeping;
    active_ = active;
    if (isAway() != wasAway)
        emit awayChanged(isAway());
}
