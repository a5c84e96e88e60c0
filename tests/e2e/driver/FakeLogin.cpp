/*
 * Runs a private dbus-daemon and plays logind on it. The manager answers GetSessionByPID with the
 * one session path, and the session serves its Active property. The two signal methods announce
 * sleep and activity changes. Construct it and check ready() before starting the driver, because
 * the driver learns the bus address only from the environment.
 */
#include "e2e/driver/FakeLogin.h"

#include <QDBusMessage>
#include <QVariantMap>

// Every pid, whatever process asks, gets the same session path.
QDBusObjectPath FakeLoginManager::GetSessionByPID(uint) {
    return QDBusObjectPath(FakeLogin::SessionPath);
}

FakeLogin::FakeLogin() {
    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
    // If the daemon fails to start or prints no address within 20 seconds, ready_ stays false and
    // nothing is exported.
    if (!bus_.waitForStarted() || !bus_.waitForReadyRead(20000))
        return;
    const QByteArray address = bus_.readLine().trimmed();
    // This must be set before the driver process starts, so that its system-bus connection reaches
    // this daemon.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), name_);
    // The well-known name is claimed last, so a client that sees it can already reach both
    // objects.
    ready_ = bus.isConnected() &&
             bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager_,
                                QDBusConnection::ExportAllSlots) &&
             bus.registerObject(SessionPath, &session_, QDBusConnection::ExportAllProperties) &&
             bus.registerService(QStringLiteral("org.freedesktop.login1"));
}

FakeLogin::~FakeLogin() {
    // The connection is dropped before the daemon is stopped, so it is not left attached to a dead
    // bus.
    QDBusConnection::disconnectFromBus(name_);
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    bus_.terminate();
    bus_.waitForFinished();
}

void FakeLogin::prepareForSleep(bool sleeping) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"));
    signal << sleeping;
    QDBusConnection(name_).send(signal);
}

void FakeLogin::setActive(bool active) {
    session_.active_ = active;
    QDBusMessage signal =
        QDBusMessage::createSignal(SessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The signal carries the interface, the changed value and an empty invalidated list, so
    // listeners get the new state without reading it back.
    signal << QStringLiteral("org.freedesktop.login1.Session")
           << QVariantMap{{QStringLiteral("Active"), active}} << QStringList();
    QDBusConnection(name_).send(signal);
}
