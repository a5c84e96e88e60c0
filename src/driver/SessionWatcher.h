#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Whether the user is away from the keyboard as far as the driver is concerned: the machine
// about to sleep (logind's PrepareForSleep) or this session not the active one (its Active
// property, as when another user's session takes the seat). While away, the driver lets go of
// every key and of the keyboard. Without a system bus or logind nobody is ever away.
class SessionWatcher : public QObject {
    Q_OBJECT
public:
    explicit SessionWatcher(QObject* parent = nullptr);

    // Subscribes on the system bus; the answers come later, from the event loop.
    void start();
    bool isAway() const { return sleeping_ || !active_; }

signals:
    void awayChanged(bool away);

private slots:
    void prepareForSleep(bool sleeping);
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

private:
    void watchSession(const QString& path);
    void askActive();
    void update(bool sleeping, bool active);

    QString sessionPath_;
    bool sleeping_ = false;
    bool active_ = true;
};
