#pragma once

#include "driver/OutputEvent.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

struct Configuration;

// A behaviour of the translation written as a small plain-text case (see cases/README):
// the configurations it needs, the key events in, a blank line, the events expected out.
class CaseScript {
public:
    struct Step {
        enum Kind { Key, Advance, Reload, Restore, ReleaseAll } kind = Key;
        int code = 0;
        int value = 0;
        DriverTime ms = 0;
        int configuration = 1;
    };

    struct Event {
        DriverTime at = 0;
        OutputEvent event;
    };

    // Empty with error set when the text does not parse.
    static CaseScript parse(const QString& text, QString& error);

    // Runs the steps through a translator on a clock that fires each deadline exactly.
    std::vector<Event> run() const;

    bool timed() const { return timed_; }
    const std::vector<Event>& expected() const { return expected_; }

    // The events as the expected part of a case writes them.
    static QString format(const std::vector<Event>& events, bool timed);
    // Empty when every code goes down before it goes up, and never twice either way.
    static QString checkPairs(const std::vector<Event>& events);

private:
    std::map<int, std::shared_ptr<const Configuration>> configurations_;
    std::vector<Step> steps_;
    std::vector<Event> expected_;
    bool timed_ = false;
};
