#pragma once

#include <QObject>

#include <memory>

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

signals:
    // current() is another configuration now.
    void changed();
    // A bound program's profile took effect; the tool, where it registered, is told by 0x610.
    void profileInForce(int index);

private:
    struct State;
    std::unique_ptr<State> state_;
};
