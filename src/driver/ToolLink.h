#pragma once

#include "platform/Messages.h"

#include <QObject>

#include <cstdint>

// The driver's window for the tool: published as "QuorvZelt_Setting" in the user's window
// folder, reachable only from the user's own processes. It turns the tool's messages into
// signals and tells the tool's main window, once it registered, which profile took effect.
class ToolLink : public QObject, public MessageReceiver {
    Q_OBJECT
public:
    explicit ToolLink(QObject* parent = nullptr);
    ~ToolLink() override;

    // False when another live window already has the title: another driver runs.
    bool publish();

    std::int64_t receiveMessage(std::uint32_t message, std::uint64_t wParam,
                                std::int64_t lParam) override;

    // Posts 0x610 with the profile's index to the main window that registered; nothing when
    // none did.
    void tellProfileInForce(int index);

    // The main window's handle from 0x602; 0 before.
    WindowHandle mainWindow() const { return mainWindow_; }
    // The report rate code the tool last asked for; 0 before.
    std::uint64_t reportRate() const { return reportRate_; }

signals:
    void reloadRequested();
    void restoreRequested();

private:
    WindowHandle window_ = 0;
    WindowHandle mainWindow_ = 0;
    std::uint64_t reportRate_ = 0;
    bool rateNoticeGiven_ = false;
};
