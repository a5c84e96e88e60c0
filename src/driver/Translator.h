#pragma once

#include "driver/OutputEvent.h"

#include <memory>
#include <optional>
#include <vector>

struct Configuration;

// The heart of the driver: key events of the keyboard in, events for the virtual device out,
// under one configuration. No I/O, no clock reads, no globals: the caller passes the time and
// arms a timer for nextDeadline().
//
// It remembers what every press sent, so a release undoes exactly that whatever the
// configuration is by then, and releaseAll() lets go of everything it holds down.
class Translator {
public:
    Translator();  // every key sends itself until a configuration arrives
    ~Translator();

    // A key of the keyboard: value 1 down, 0 up; 2 (the keyboard's own repeat) sends nothing,
    // since the virtual device repeats by itself.
    OutputEvents key(int evdevCode, int value, DriverTime now);
    // Whatever was due by now (a macro's next event after its pause).
    OutputEvents expire(DriverTime now);
    // When expire() must run next; none while nothing waits.
    std::optional<DriverTime> nextDeadline() const;

    // Switches to another configuration in one step (a reload, a restore, a profile switch).
    // Keys held stay down as their presses sent them until they come up; playing macros stop
    // and let go of what they hold (those releases are returned).
    OutputEvents setConfiguration(std::shared_ptr<const Configuration> configuration,
                                  DriverTime now);
    // Lets go of everything: keys held, macros playing. For an unplug, a lost grab, sleep, an
    // inactive session, a signal. The keys held then are forgotten: their releases send nothing.
    OutputEvents releaseAll(DriverTime now);

    // Every key code the virtual device must be able to send.
    static std::vector<int> outputKeyCodes();

private:
    struct State;
    std::unique_ptr<State> state_;
};
