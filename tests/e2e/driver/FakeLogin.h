#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QProcess>
#include <QString>

#include <atomic>

// logind as the driver sees it, on a bus of the test's own that the driver takes for the
// system bus (DBUS_SYSTEM_BUS_ADDRESS): one session, active until told otherwise, and the
// machine's sleep announcements.
class FakeLoginSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool Active READ active)
public:
    bool active() const {
        asked = true;
        return active_;
    }
    bool active_ = true;
    mutable std::atomic<bool> asked = false;
};

class FakeLoginManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public slots:
    QDBusObjectPath GetSessionByPID(uint pid);
};

class FakeLogin {
public:
    static inline const QString SessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");

    FakeLogin();  // starts the bus and sets DBUS_SYSTEM_BUS_ADDRESS for processes started later
    ~FakeLogin();
    bool ready() const { return ready_; }

    // The driver asked whether its session is active, so it listens for changes.
    bool sessionWatched() const { return session_.asked; }
    void prepareForSleep(bool sleeping);
    void setActive(bool active);

private:
    QProcess bus_;
    QString name_ = QStringLiteral("fake-system-bus");
    FakeLoginManager manager_;
    FakeLoginSession session_;
    bool ready_ = false;
};
