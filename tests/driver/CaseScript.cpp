/*
 * Reads a text test case for the key Translator and replays it. The text has a setup part, then an
 * input part, then, after a blank line, an expected part. Setup builds numbered configurations
 * from key assignments, macros with indented events, and combinations. Input lists key events,
 * timer advances, reloads, restores and release-all. Expected lists output key events with
 * optional times. parse fills an Images per configuration and builds each into a Configuration.
 * run feeds the steps to a fresh Translator, starting with configuration 1, and timestamps its
 * output. format writes events in the expected part's syntax, and checkPairs checks that each
 * key's presses and releases alternate.
 */
#include "driver/CaseScript.h"

#include "driver/Configuration.h"
#include "driver/KeyNames.h"
#include "driver/Translator.h"
#include "model/CombTable.h"
#include "model/KeyAssignment.h"
#include "model/KeySettingImage.h"
#include "model/MacroTable.h"
#include "platform/KeyboardLayout.h"
#include "platform/LittleEndian.h"

#include <QRegularExpression>

#include <linux/input-event-codes.h>

namespace {

// The stored form of one configuration while its lines are read.
struct Images {
    // Raw key-assignment records, filled in the order key lines appear; records counts how many
    // are used.
    KeySettingImage keys;
    int records = 0;
    MacroTable macros;
    CombTable combinations;
};

// A key in a configuration line: a kernel name stands for its virtual-key code, #N is the
// virtual-key code N itself.
std::optional<int> virtualKey(const QString& token) {
    bool number = false;
    // "#65" gives 65 directly. A '#' token whose rest is not a number falls through to the name
    // lookup with its '#' kept.
    const int value = token.startsWith(QLatin1Char('#')) ? token.mid(1).toInt(&number) : 0;
    if (number)
        return value;
    const int code = KeyNames::code(token);
    // A zero kernel code or a zero virtual key counts as unknown and yields nullopt.
    const int key = code ? KeyboardLayout::virtualKey(code) : 0;
    return key ? std::optional<int>(key) : std::nullopt;
}

std::optional<int> integer(const QString& token) {
    bool ok = false;
    const int value = token.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<DriverTime> milliseconds(QString token) {
    // "20ms" gives 20. A bare "ms" leaves an empty string that does not parse, so it is refused.
    if (!token.endsWith(QStringLiteral("ms")))
        return std::nullopt;
    token.chop(2);
    bool ok = false;
    const DriverTime value = token.toLongLong(&ok);
    return ok ? std::optional<DriverTime>(value) : std::nullopt;
}

bool assign(Images& images, const QStringList& words, QString& error) {
    // key <key> = <function> [value]
    if (words.size() < 4 || words[2] != QStringLiteral("=")) {
        error = QStringLiteral("expected: key <key> = <function> [value]");
        return false;
    }
    const auto key = virtualKey(words[1]);
    if (!key) {
        error = QStringLiteral("unknown key ") + words[1];
        return false;
    }
    static const std::map<QString, int> types = {
        {QStringLiteral("none"), AssignNone},
        {QStringLiteral("default"), AssignDefault},
        {QStringLiteral("system"), AssignSystem},
        {QStringLiteral("mouse"), AssignMouse},
        {QStringLiteral("macro"), AssignMacro},
        {QStringLiteral("media"), AssignMedia},
        {QStringLiteral("edit"), AssignEdit},
        {QStringLiteral("combination"), AssignCombination},
        {QStringLiteral("single"), AssignSingleKey},
    };
    std::int32_t type = 0;
    std::int32_t value = 0;
    // Two forms: "type <t> <v>" stores raw integers, while a function name stores its type. Only
    // single takes a key token as its value; the others take an integer, and a missing value stays
    // 0.
    if (words[3] == QStringLiteral("type") && words.size() == 6 && integer(words[4]) &&
        integer(words[5])) {
        type = *integer(words[4]);
        value = *integer(words[5]);
    } else if (types.contains(words[3])) {
        type = types.at(words[3]);
        if (words.size() > 4) {
            const auto target = type == AssignSingleKey ? virtualKey(words[4]) : integer(words[4]);
            if (!target) {
                error = QStringLiteral("bad value ") + words[4];
                return false;
            }
            value = *target;
        }
    } else {
        error = QStringLiteral("unknown function ") + words[3];
        return false;
    }
    if (images.records >= KeySettingImage::KeyCount) {
        error = QStringLiteral("more than 92 keys");
        return false;
    }
    // Record n starts at n * RecordSize: the virtual key in byte 0, the type in bytes 4 to 7 and
    // the value in bytes 8 to 11, little-endian.
    const std::size_t at = std::size_t(images.records++) * KeyAssignment::RecordSize;
    images.keys.bytes[at] = std::uint8_t(*key);
    le::writeI32(images.keys.bytes, at + 4, type);
    le::writeI32(images.keys.bytes, at + 8, value);
    return true;
}

std::shared_ptr<const Configuration> build(const Images& images) {
    auto macros = std::make_unique<MacroTable::Image>();
    auto combinations = std::make_unique<CombTable::Image>();
    images.macros.SaveToImage(*macros);
    images.combinations.SaveToImage(*combinations);
    return Configuration::fromImages(images.keys.bytes, *macros, *combinations);
}

}  // namespace

CaseScript CaseScript::parse(const QString& text, QString& error) {
    CaseScript script;
    // Keyed by configuration number. Configuration 1 always exists, so lines before any
    // configuration line fill it and run can load it first.
    std::map<int, std::unique_ptr<Images>> images;
    images[1] = std::make_unique<Images>();
    Images* current = images[1].get();
    // Index of the macro that indented lines append to, or -1. Configuration and key lines reset
    // it, so an indented line after them fails.
    int macro = -1;
    // The part only moves forward. The first line that is no setup form starts Input, and the
    // first blank line in Input starts Expected. Blank lines in Setup are skipped.
    enum { Setup, Input, Expected } part = Setup;
    // Time given to expected events; it holds until the next at line and is 0 before any.
    std::optional<DriverTime> at;

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int number = 0; number < lines.size(); ++number) {
        const QString& raw = lines[number];
        const QString line = raw.trimmed();
        auto fail = [&](const QString& why) {
            // Line numbers are 1-based and the raw, untrimmed line is quoted. The empty script
            // returned is the failure value.
            error = QStringLiteral("line %1: %2: %3").arg(number + 1).arg(why, raw);
            return CaseScript();
        };
        // "#7" is a code, "# text" a comment.
        if (line == QStringLiteral("#") || line.startsWith(QStringLiteral("# ")))
            continue;
        if (line.isEmpty()) {
            if (part == Input)
                part = Expected;
            continue;
        }
        const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")));
        // raw is not empty here because its trimmed form is not. Indentation matters only in the
        // setup part.
        const bool indented = raw.front().isSpace();

        if (part == Setup && indented) {
            // An event of the macro above: <key> down|up [<pause>ms]
            if (macro < 0 || words.size() < 2 || words.size() > 3)
                return fail(QStringLiteral("expected: <key> down|up [<pause>ms] under a macro"));
            const auto key = virtualKey(words[0]);
            const auto pause = words.size() == 3 ? milliseconds(words[2]) : DriverTime(0);
            if (!key || !pause ||
                (words[1] != QStringLiteral("down") && words[1] != QStringLiteral("up")))
                return fail(QStringLiteral("bad macro event"));
            // The record is copied before AppendEvent, so eventCount is the count before this
            // event. SetDelay uses that count as the new event's position.
            const tagMacroInfo record = *current->macros.RecordAt(macro);
            current->macros.AppendEvent(macro, std::uint8_t(*key),
                                        words[1] == QStringLiteral("up"));
            current->macros.SetDelay(macro, record.eventCount, std::int32_t(*pause));
            continue;
        }
        if (part == Setup && words[0] == QStringLiteral("configuration") && words.size() == 2 &&
            integer(words[1])) {
            // The first mention of a number creates the configuration; a later mention returns to
            // it, so its lines can be added to.
            auto& slot = images[*integer(words[1])];
            if (!slot)
                slot = std::make_unique<Images>();
            current = slot.get();
            macro = -1;
            continue;
        }
        if (part == Setup && words[0] == QStringLiteral("key")) {
            QString why;
            if (!assign(*current, words, why))
                return fail(why);
            macro = -1;
            continue;
        }
        if (part == Setup && words[0] == QStringLiteral("macro")) {
            // macro <n> [loop <count>] [unlooped <count>]
            if (words.size() < 2 || integer(words[1]) != current->macros.size())
                return fail(QStringLiteral("macros are numbered 0, 1, ... in order"));
            macro = current->macros.AddMacro(QStringLiteral("macro"));
            // Options come in pairs: loop enables looping and sets the count, while unlooped sets
            // only the count. A trailing odd word is ignored. Example: "macro 0 loop 3" enables
            // looping with count 3.
            for (int w = 2; w + 1 < words.size(); w += 2) {
                const auto count = integer(words[w + 1]);
                if (!count)
                    return fail(QStringLiteral("bad loop count"));
                if (words[w] == QStringLiteral("loop"))
                    current->macros.SetLoopEnabled(macro, 1);
                else if (words[w] != QStringLiteral("unlooped"))
                    return fail(QStringLiteral("expected loop or unlooped"));
                current->macros.SetLoopCount(macro, *count);
            }
            continue;
        }
        if (part == Setup && words[0] == QStringLiteral("combination")) {
            // combination <n> = <key> ...
            if (words.size() < 3 || words[2] != QStringLiteral("=") ||
                integer(words[1]) != current->combinations.size())
                return fail(QStringLiteral("expected: combination <n> = <key> ... in order"));
            const int index = current->combinations.AddCombination(QStringLiteral("combination"));
            std::vector<std::uint8_t> keys;
            for (int w = 3; w < words.size(); ++w) {
                const auto key = virtualKey(words[w]);
                if (!key)
                    return fail(QStringLiteral("unknown key ") + words[w]);
                keys.push_back(std::uint8_t(*key));
            }
            current->combinations.SetKeys(index, keys);
            continue;
        }

        // The line that ends Setup is read at once as the first input line.
        if (part == Setup)
            part = Input;
        if (part == Input) {
            Step step;
            // Only a single word such as "+250ms" is an advance.
            if (const auto ms = words.size() == 1 && words[0].startsWith(QLatin1Char('+'))
                                    ? milliseconds(words[0].mid(1))
                                    : std::nullopt) {
                step.kind = Step::Advance;
                step.ms = *ms;
            } else if (words[0] == QStringLiteral("reload") && words.size() == 2 &&
                       integer(words[1])) {
                step.kind = Step::Reload;
                step.configuration = *integer(words[1]);
                // A reload may name only a configuration built in the setup part.
                if (!images.contains(step.configuration))
                    return fail(QStringLiteral("no such configuration"));
            } else if (line == QStringLiteral("restore")) {
                step.kind = Step::Restore;
            } else if (line == QStringLiteral("release all")) {
                step.kind = Step::ReleaseAll;
            } else if (words.size() == 2) {
                // Unlike setup lines, "#N" here is a kernel code, not a virtual key. Values 0, 1
                // and 2 stand for up, down and repeat.
                step.code = KeyNames::code(words[0]);
                if (step.code == 0 && words[0].startsWith(QLatin1Char('#')))
                    step.code = integer(words[0].mid(1)).value_or(0);
                static const std::map<QString, int> values = {{QStringLiteral("up"), 0},
                                                              {QStringLiteral("down"), 1},
                                                              {QStringLiteral("repeat"), 2}};
                if (step.code == 0 || !values.contains(words[1]))
                    return fail(QStringLiteral("expected: <key> down|up|repeat"));
                step.value = values.at(words[1]);
            } else {
                return fail(QStringLiteral("not an input line"));
            }
            script.steps_.push_back(step);
            continue;
        }

        // The expected part: [at <time>ms] lines and <code> down|up lines.
        if (words[0] == QStringLiteral("at") && words.size() == 2 && milliseconds(words[1])) {
            at = milliseconds(words[1]);
            script.timed_ = true;
            continue;
        }
        // Expected keys are given by name only; "#N" is not accepted here.
        const int code = KeyNames::code(words[0]);
        if (words.size() != 2 || code == 0 ||
            (words[1] != QStringLiteral("down") && words[1] != QStringLiteral("up")))
            return fail(QStringLiteral("expected: <code> down|up, or at <time>ms"));
        script.expected_.push_back(
            {at.value_or(0),
             {EV_KEY, std::uint16_t(code), words[1] == QStringLiteral("down") ? 1 : 0}});
    }
    // Every configuration is built, including ones no reload names.
    for (const auto& [index, configuration] : images)
        script.configurations_[index] = build(*configuration);
    return script;
}

std::vector<CaseScript::Event> CaseScript::run() const {
    std::vector<Event> out;
    Translator translator;
    DriverTime now = 0;
    auto record = [&](const OutputEvents& events) {
        for (const OutputEvent& event : events)
            out.push_back({now, event});
    };
    // Output produced while loading the first configuration is recorded at time 0.
    record(translator.setConfiguration(configurations_.at(1), now));
    for (const Step& step : steps_) {
        switch (step.kind) {
            case Step::Key:
                record(translator.key(step.code, step.value, now));
                break;
            case Step::Advance: {
                const DriverTime until = now + step.ms;
                // nextDeadline is read again after each expire because expiring may set a new
                // deadline. The max keeps time from moving back when a deadline already lies in
                // the past. Example: now 100 and "+50ms" with a deadline at 120 expires at 120; a
                // next deadline at 160 is later than 150, so the loop stops and now becomes 150.
                while (translator.nextDeadline() && *translator.nextDeadline() <= until) {
                    now = std::max(now, *translator.nextDeadline());
                    record(translator.expire(now));
                }
                now = until;
                break;
            }
            case Step::Reload:
                record(translator.setConfiguration(configurations_.at(step.configuration), now));
                break;
            case Step::Restore:
                record(translator.setConfiguration(Configuration::passThrough(), now));
                break;
            case Step::ReleaseAll:
                record(translator.releaseAll(now));
                break;
        }
    }
    return out;
}

QString CaseScript::format(const std::vector<Event>& events, bool timed) {
    QString text;
    std::optional<DriverTime> at;
    for (const Event& event : events) {
        // An at line is written only when the time changes, matching what parse reads, so run's
        // output can be compared as text with the expected part.
        if (timed && at != event.at) {
            at = event.at;
            text += QStringLiteral("at %1ms\n").arg(event.at);
        }
        text += QStringLiteral("%1 %2\n").arg(
            KeyNames::name(event.event.code),
            event.event.value ? QStringLiteral("down") : QStringLiteral("up"));
    }
    return text;
}

QString CaseScript::checkPairs(const std::vector<Event>& events) {
    // Missing codes default to up, so a code's first event must be a press.
    std::map<int, bool> down;
    for (const Event& event : events) {
        const int code = event.event.code;
        // Only values 0 and 1 are accepted, so a repeat value of 2 is reported. A key still down
        // at the end is not reported; an empty string means every event paired up.
        if (event.event.type != EV_KEY || event.event.value < 0 || event.event.value > 1)
            return QStringLiteral("not a key press or release: %1").arg(KeyNames::name(code));
        if (event.event.value == 1 && down[code])
            return QStringLiteral("%1 pressed while down").arg(KeyNames::name(code));
        if (event.event.value == 0 && !down[code])
            return QStringLiteral("%1 released while up").arg(KeyNames::name(code));
        down[code] = event.event.value == 1;
    }
    return {};
}
