#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct Configuration;

// Where the configuration in force comes from: the five stored values, or, while a bound
// program runs whose profile switches automatically, that profile's file. Bad values leave the
// last good configuration in force (at start: every key's own function) and are reported once.
class ConfigurationSource : public QObject {
    Q_OBJECT
public:
    explicit ConfigurationSource(QObject* parent = nullptr);
    ~ConfigurationSource() override;

    // The configuration in force; never null.
    std::shared_ptr<const Configuration> current() const;

    // Reads the stored values and starts watching the bound programs.
    void start();
    // The tool wrote the values (0x601).
    void reloadStored();
    // The tool restored the defaults (0x653): every key its own function until the next reload.
    void restoreDefaults();

    // The report rate last read (0x613 only records it: the rate is the firmware's business).
    std::optional<std::int32_t> reportRate() const;
    // The profile whose bound program is in force; -1 while the stored values are.
    int profileInForceIndex() const;
    // Where problems with the stored values are told, once each; standard error by default.
    void setReporter(std::function<void(const QString& problem)> reporter);

signals:
    // current() is another configuration now.
    void changed();
    // A bound program's profile took effect, or (when the last bound program ended) the stored
    // values again, with the index of the profile they were saved from; the tool, where it
    // registered, is told by 0x610.
    void profileInForce(int index);

private:
    struct State;
    std::unique_ptr<State> state_;
};
