/*
 * A key dialog page that assigns a macro to its key and edits the macro list: macro names on the
 * left, the selected macro's key events and pauses on the right, switches for measured pauses and
 * looping, and fields for a loop count and a pause length. Recording switches the keyboard hook
 * on; each captured key comes back through receiveMessage to recordKey, which appends it to the
 * MacroTable record selected when recording began. Edits live in the MacroTable instance until
 * ApplyAssignment stores its image under MacroSetting and renumbers keys that name moved macros
 * through positions_; ShowAssignment reloads the list and drops them. Most list and page actions
 * call StopCapture first.
 */
#include "windows/DlgMacro.h"

#include "controls/GDIBitmapBtn.h"
#include "controls/ListBoxEx.h"
#include "model/DefaultName.h"
#include "model/KeyReferences.h"
#include "model/KeyTable.h"
#include "model/MacroTable.h"
#include "platform/Registry.h"
#include "platform/TickCount.h"
#include "resources/KeyNameTable.h"
#include "resources/LanguageTable.h"
#include "shell/KeyCaptureLibrary.h"
#include "store/SettingsStore.h"
#include "windows/MainWindowReference.h"
#include "windows/PageSkin.h"
#include "windows/SwallowedKeys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

namespace {

const QColor LabelColour(88, 99, 105);
const QColor SwitchPressedColour(233, 85, 19);

// Loop counts are held to 1 .. 200 and pauses to 50 .. 6349 ms by the edit handlers; the fields'
// lengths of 3 and 4 digits let either end be typed.
constexpr int MinLoopCount = 1;
constexpr int MaxLoopCount = 200;
constexpr int MinDelay = 50;
constexpr int MaxDelay = 6349;

QString text(const char* key) {
    return LanguageTable::instance().text(QLatin1String(key));
}

QString pauseText(std::int32_t delayMs) {
    // A pause of 120 ms shows as "120 ms".
    return QStringLiteral("%1 ms").arg(delayMs);
}

// A field for a number: digits only, red on black while it can be edited, the platform's
// look while it is disabled.
QLineEdit* makeNumberField(QWidget* parent, const char* name, const QRect& rect, int maxLength,
                           const QString& initial) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(rect);
    field->setFrame(false);
    // Empty text is accepted too, and toInt reads it as 0, which the edit handlers raise to the
    // minimum.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setMaxLength(maxLength);
    QPalette palette = field->palette();
    // Only the Active and Inactive groups are coloured, which leaves the Disabled group with the
    // platform's look.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, Qt::red);
        palette.setColor(group, QPalette::Base, Qt::black);
    }
    field->setPalette(palette);
    field->setText(initial);
    field->show();
    return field;
}

}  // namespace

CDlgMacro::CDlgMacro(std::uint8_t keyCode, const KeyCaptureLibrary& hook, QWidget* parent)
    : CRegionDlg(keyCode, parent), hook_(hook) {
    macroList_ = makePageList(this, MacroListId, skinRect(11, 32, 127, 151), 16, true);
    macroList_->setObjectName(QStringLiteral("macroList"));
    eventList_ = makePageList(this, EventListId, skinRect(137, 32, 262, 173), 16, false);
    eventList_->setObjectName(QStringLiteral("eventList"));
    BuildPage();
    // The filter lets eventFilter swallow Enter, Escape and Space on these controls and pause the
    // hook while a number field has the focus.
    for (QWidget* control :
         {static_cast<QWidget*>(macroList_), static_cast<QWidget*>(eventList_),
          static_cast<QWidget*>(loopCountField_), static_cast<QWidget*>(delayField_)})
        control->installEventFilter(this);
    // The hook is given this page's handle; captured keys arrive as KeyMessage in receiveMessage.
    hook_.setwindowhwnd(handle());
    // The name the user types is the rename's, not the macro's.
    connect(macroList_, &CListBoxEx::renameOpening, this, [this] {
        // selectionStop rather than buttonStop, so the auto-delay switch and the macro's stored
        // flag stay as they were.
        if (recording_)
            selectionStop();
    });
    loadMacros();
}

CDlgMacro::~CDlgMacro() {
    // The hook is switched off and removed with the page, and the table is emptied so edits that
    // were never applied do not outlive it.
    hook_.SetHookStatus(0);
    hook_.removehook();
    MacroTable::instance().clear();
}

void CDlgMacro::BuildPage() {
    skin_.load(QStringLiteral("Macro"));
    // Every button is idle in Normal, pressed and disabled in Down.
    const auto button = [this](const char* name, const QRect& rect, const QPixmap& hover,
                               const char* caption, const QColor& pressedColour) {
        CGDIBitmapBtn* made =
            makeSkinButton(this, rect, skin_.normal, hover, skin_.down, skin_.down);
        setCaption(*made, text(caption), pressedColour);
        made->setObjectName(QLatin1String(name));
        return made;
    };
    // The record button keeps its idle look under the pointer.
    recordButton_ = button("recordButton", skinRect(271, 100, 415, 124), skin_.normal,
                           "str_startrecord", CommandPressedColour);
    autoDelayButton_ = button("autoDelaySwitch", skinRect(272, 40, 343, 56), skin_.over,
                              "str_autodelay", SwitchPressedColour);
    loopButton_ = button("loopSwitch", skinRect(272, 15, 343, 31), skin_.over, "str_looptimes",
                         SwitchPressedColour);
    newButton_ = button("newButton", skinRect(10, 151, 68, 172), skin_.over, "str_new",
                        CommandPressedColour);
    deleteButton_ = button("deleteButton", skinRect(69, 151, 127, 172), skin_.over, "str_del",
                           CommandPressedColour);
    modifyDelayButton_ = button("modifyDelayButton", skinRect(271, 65, 336, 88), skin_.over,
                                "str_modifydelay", CommandPressedColour);

    // Both initial texts are set before textChanged is connected, so the edit handlers do not run
    // for them; the loop field stays disabled until the loop switch turns on.
    loopCountField_ =
        makeNumberField(this, "loopCountField", skinRect(343, 12, 390, 31), 3, QStringLiteral("1"));
    loopCountField_->setEnabled(false);
    delayField_ =
        makeNumberField(this, "delayField", skinRect(343, 68, 390, 85), 4, QStringLiteral("50"));

    connect(recordButton_, &CGDIBitmapBtn::clicked, this, [this] { onRecordClicked(); });
    connect(autoDelayButton_, &CGDIBitmapBtn::clicked, this, [this] { onAutoDelayClicked(); });
    connect(loopButton_, &CGDIBitmapBtn::clicked, this, [this] { onLoopClicked(); });
    connect(newButton_, &CGDIBitmapBtn::clicked, this, [this] { newMacro(); });
    connect(deleteButton_, &CGDIBitmapBtn::clicked, this, [this] { deleteMacro(); });
    connect(modifyDelayButton_, &CGDIBitmapBtn::clicked, this, [this] { modifyDelay(); });
    connect(loopCountField_, &QLineEdit::textChanged, this,
            [this](const QString& now) { onLoopCountEdited(now); });
    connect(delayField_, &QLineEdit::textChanged, this,
            [this](const QString& now) { onDelayEdited(now); });
}

// Recording

void CDlgMacro::StopCapture() {
    // Resets every recording control; unlike buttonStop it leaves the macro's stored auto-delay
    // and loop flags in the table.
    recording_ = false;
    hook_.SetHookStatus(0);
    showCapturing(*recordButton_, false);
    autoDelayButton_->SetChecked(false);
    autoDelayOn_ = false;
    loopCountField_->setEnabled(false);
    loopButton_->SetChecked(false);
}

void CDlgMacro::buttonStop() {
    selectionStop();
    // A recording stopped with measured pauses on clears the macro's auto-delay flag and forgets
    // the last key's time, so the next recording starts without a pause.
    if (autoDelayButton_->GetChecked()) {
        autoDelayButton_->SetChecked(false);
        MacroTable::instance().SetAutoDelay(recordingMacro_, 0);
        lastEventTime_ = 0;
    }
}

void CDlgMacro::selectionStop() {
    // Only the capture stops; the switches keep their state.
    recording_ = false;
    hook_.SetHookStatus(0);
    showCapturing(*recordButton_, false);
}

// A press and the release that follows differ in the released flag of lParam, so both pass the
// repeat check.
void CDlgMacro::recordKey(std::uint64_t wParam, std::int64_t lParam) {
    // A held key may be reported again and again; it was pressed once.
    if (wParam == lastWParam_ && lParam == lastLParam_)
        return;
    if (!recording_)
        return;
    const std::uint32_t now = TickCount::now();
    // Keys that came while the selection was moving still belong to the macro being recorded.
    const int macro = recordingMacro_;
    MacroTable& table = MacroTable::instance();
    // RecordAt yields nothing for an index with no macro, and a full macro takes no more keys;
    // neither case adds a row.
    const std::optional<tagMacroInfo> record = table.RecordAt(macro);
    if (!record)
        return;
    const int count = record->eventCount;
    if (count >= tagMacroInfo::MaxEvents)
        return;

    // The pause belongs to the event before this one, so it shows only once this key is here.
    if (record->autoDelay == 1 && lastEventTime_ != 0 && autoDelayOn_ && count >= 1) {
        // Unsigned tick arithmetic gives the right gap across a wrap of the counter. Example: the
        // previous key at tick 1000 and this one at 1250 store 250 on the previous event and show
        // a "250 ms" row above this key; a gap of 0 is stored but not shown.
        const auto pause = std::int32_t(now - lastEventTime_);
        table.SetDelay(macro, count - 1, pause);
        if (pause > 0)
            eventList_->AddItem(CListBoxEx::IconDelay, pauseText(pause));
    }
    const bool released = lParam & KeyCaptureLibrary::ReleasedFlag;
    const std::uint8_t keyCode = std::uint8_t(wParam);
    eventList_->AddItem(released ? CListBoxEx::IconUp : CListBoxEx::IconDown,
                        KeyNameTable::name(keyCode));
    table.AppendEvent(macro, keyCode, released);
    eventList_->setSelectedRow(eventList_->count() - 1);

    // Remembered for the repeat check and for measuring the next pause.
    lastWParam_ = wParam;
    lastLParam_ = lParam;
    lastEventTime_ = now;
}

void CDlgMacro::onRecordClicked() {
    const int macro = macroList_->selectedRow();
    // Needs a selected macro; a second click while recording stops through buttonStop.
    if (macro < 0)
        return;
    if (recording_) {
        buttonStop();
        return;
    }
    recording_ = true;
    recordingMacro_ = macro;
    hook_.SetHookStatus(1);
    // A new recording replaces the macro's events instead of adding to them.
    MacroTable::instance().ClearEvents(macro);
    eventList_->clear();
    showCapturing(*recordButton_, true);
}

void CDlgMacro::onAutoDelayClicked() {
    const int macro = macroList_->selectedRow();
    if (macro < 0)
        return;
    // Pauses are measured only from a recording on, and the first key after switching gets
    // none.
    if (!recording_) {
        autoDelayButton_->SetChecked(false);
        autoDelayOn_ = false;
        return;
    }
    // The switch and the macro's stored flag are flipped together.
    autoDelayOn_ = !autoDelayButton_->GetChecked();
    autoDelayButton_->SetChecked(autoDelayOn_);
    MacroTable::instance().SetAutoDelay(macro, autoDelayOn_ ? 1 : 0);
    lastEventTime_ = 0;
}

void CDlgMacro::onLoopClicked() {
    const int macro = macroList_->selectedRow();
    if (macro < 0)
        return;
    if (!loopButton_->GetChecked()) {
        loopCountField_->setEnabled(true);
        loopButton_->SetChecked(true);
        // Only switching on touches the table: loopEnabled becomes 1 and stays 1 after the switch
        // is turned off.
        MacroTable::instance().SetLoopEnabled(macro, 1);
    } else {
        // The macro keeps repeating as set; switching off only closes the field.
        loopCountField_->setEnabled(false);
        loopButton_->SetChecked(false);
    }
}

void CDlgMacro::onLoopCountEdited(const QString& now) {
    const int macro = macroList_->selectedRow();
    const std::optional<tagMacroInfo> record = MacroTable::instance().RecordAt(macro);
    // Edits count only while the selected macro has looping enabled; otherwise the field text
    // changes nothing.
    if (!record || record->loopEnabled == 0)
        return;
    int count = now.toInt();
    // A clamped value is written back, which emits textChanged and runs this handler again with
    // the in-range text: "0" or an emptied field becomes "1", "250" becomes "200".
    if (count < MinLoopCount) {
        count = MinLoopCount;
        loopCountField_->setText(QString::number(count));
    } else if (count > MaxLoopCount) {
        count = MaxLoopCount;
        loopCountField_->setText(QString::number(count));
    }
    MacroTable::instance().SetLoopCount(macro, count);
}

void CDlgMacro::onDelayEdited(const QString& now) {
    int delay = now.toInt();
    // Too short a pause is raised quietly, so the user can go on typing the number.
    if (delay < MinDelay) {
        // Typing "7" leaves the field showing "7" while delayValue_ becomes 50; "7000" is
        // rewritten to "6349".
        delay = MinDelay;
    } else if (delay > MaxDelay) {
        delay = MaxDelay;
        delayField_->setText(QString::number(delay));
    }
    delayValue_ = delay;
}

// The macro list

void CDlgMacro::newMacro() {
    StopCapture();
    // Once the list holds PageLimit macros, the button only stops the capture.
    if (macroList_->count() >= MacroTable::PageLimit)
        return;
    eventList_->clear();
    loopCountField_->setEnabled(false);
    autoDelayButton_->SetChecked(false);
    loopButton_->SetChecked(false);
    QStringList shown;
    for (int row = 0; row < macroList_->count(); ++row)
        shown << macroList_->rowText(row);
    // defaultName gets the str_newmacro text and the texts of every row now shown.
    const QString name = defaultName(text("str_newmacro"), shown);
    macroList_->AddItem(CListBoxEx::IconNone, name);
    MacroTable::instance().AddMacro(name);
    // The list, the table and positions_ each gain an entry, so a row number means the same macro
    // in all three.
    positions_.append();
    setLoopCountText(1);
}

void CDlgMacro::deleteMacro() {
    StopCapture();
    const int row = macroList_->selectedRow();
    if (row < 0)
        return;
    // Every other key that plays the macro loses it now; the ones after it move up only when
    // the list is stored, and the keys that name them follow then.
    if (const std::optional<int> stored = positions_.remove(row)) {
        // positions_.remove gives the deleted macro's position in the stored table when it has
        // one; each released key's code is posted to the main window.
        for (const std::uint8_t code : KeyReferences::releaseOtherUsers(
                 KeyTable::instance(), AssignMacro, *stored, keyCode()))
            MainWindowReference::post(MainWindowReference::KeyReleased, handle(), code);
    }
    delete macroList_->takeItem(row);
    MacroTable::instance().RemoveMacro(row);
    macroList_->viewport()->update();
    eventList_->clear();
    // The row that moved into the deleted one's place is selected, or the new last row when the
    // last was deleted: deleting row 2 of 3 selects row 1, and an emptied list gives -1.
    const int next = row < macroList_->count() ? row : macroList_->count() - 1;
    macroList_->setSelectedRow(next);
    showMacro(next);
    // With nothing selected the switches and loop field are reset here, since showMacro leaves
    // them alone when it finds no record.
    if (macroList_->selectedRow() < 0) {
        autoDelayButton_->SetChecked(false);
        loopButton_->SetChecked(false);
        loopCountField_->setEnabled(false);
    }
}

void CDlgMacro::modifyDelay() {
    const int macro = macroList_->selectedRow();
    const int row = eventList_->selectedRow();
    if (macro < 0 || row < 0 || eventList_->iconKind(row) != CListBoxEx::IconDelay)
        return;
    // Only an existing pause can be changed: it belongs to the event above it.
    int event = -1;
    // Starting at -1 and counting the event rows above turns a pause row into its event's index:
    // with rows Down A, 120 ms, Up A, 80 ms, the pause at row 3 has two event rows above it and
    // belongs to event 1.
    for (int above = 0; above < row; ++above)
        if (eventList_->iconKind(above) != CListBoxEx::IconDelay)
            ++event;
    // A delayValue_ that is not positive falls back to MinDelay.
    MacroTable::instance().SetDelay(macro, event, delayValue_ > 0 ? delayValue_ : MinDelay);
    // Rebuilding the list shows the new pause; since it is at least 50 ms its row stays where it
    // was and can be selected again.
    showMacro(macro);
    eventList_->setSelectedRow(row);
}

void CDlgMacro::renamed(int row) {
    if (row < 0 || row >= macroList_->count())
        return;
    autoDelayButton_->setEnabled(true);
    loopButton_->setEnabled(true);
    QString name = macroList_->rowText(row);
    // A name cleared in the rename becomes the plain str_newmacro text, in the list and the table
    // alike.
    if (name.isEmpty()) {
        name = text("str_newmacro");
        macroList_->item(row)->setText(name);
    }
    MacroTable::instance().SetName(row, name);
    showMacro(row);
}

void CDlgMacro::selectionChanged() {
    // Moving the selection stops the capture; the switches keep their state.
    if (recording_)
        selectionStop();
    const int macro = macroList_->selectedRow();
    const std::optional<tagMacroInfo> record = MacroTable::instance().RecordAt(macro);
    if (!record)
        return;
    autoDelayButton_->setEnabled(true);
    loopButton_->setEnabled(true);
    showMacro(macro);
    setLoopCountText(record->loopCount);
}

void CDlgMacro::showMacro(int index) {
    const std::optional<tagMacroInfo> record = MacroTable::instance().RecordAt(index);
    if (!record)
        return;
    eventList_->clear();
    // Each event row is followed by its pause row when the event's delay is not 0, the layout that
    // modifyDelay counts back through.
    for (int i = 0; i < record->eventCount; ++i) {
        const MacroEvent& event = record->events[i];
        eventList_->AddItem(event.released ? CListBoxEx::IconUp : CListBoxEx::IconDown,
                            KeyNameTable::name(event.keyCode));
        if (event.delayMs != 0)
            eventList_->AddItem(CListBoxEx::IconDelay, pauseText(event.delayMs));
    }
    // The switches show off and the loop field is closed whatever the record's flags hold; the
    // field shows the stored count.
    autoDelayButton_->SetChecked(false);
    setLoopCountText(record->loopCount);
    loopButton_->SetChecked(false);
    loopCountField_->setEnabled(false);
}

void CDlgMacro::setLoopCountText(int loopCount) {
    loopCountField_->setText(QString::number(loopCount));
}

void CDlgMacro::loadMacros() {
    MacroTable& table = MacroTable::instance();
    // positions_ starts over with the loaded table's size, before any row is added, moved or
    // removed.
    table.LoadFromImage();
    positions_.reset(table.size());
    macroList_->clear();
    eventList_->clear();
    for (const QString& name : table.names())
        macroList_->AddItem(CListBoxEx::IconNone, name);
    // Each row added was scrolled to; the list opens at its first row.
    macroList_->scrollToTop();
}

void CDlgMacro::storeMacros() {
    // The table goes into its image first, and that image is what is written under MacroSetting.
    MacroTable::instance().SaveToImage();
    // With no key the image is not stored, yet keys are still renumbered below.
    if (std::optional<Registry> key = Registry::openKey(SettingsStore::KeyPath)) {
        key->setValue(QStringLiteral("MacroSetting"), Registry::RegBinary, MacroTable::image());
        key->close();
    }
    // The stored table now has the list's order: the keys that name a moved macro follow it.
    KeyReferences::renumber(KeyTable::instance(), AssignMacro, positions_, keyCode());
    // The reset must come after renumber has used positions_; it makes the stored order the new
    // starting point.
    positions_.reset(MacroTable::instance().size());
}

std::int64_t CDlgMacro::receiveMessage(std::uint32_t message, std::uint64_t wParam,
                                       std::int64_t lParam) {
    switch (message) {
        case KeyCaptureLibrary::KeyMessage:
            recordKey(wParam, lParam);
            return 0;
        case CListBoxEx::EditFinishedMessage:
            // Only the macro list's messages count; for a finished rename lParam carries the row.
            if (wParam == MacroListId)
                renamed(int(lParam));
            return 0;
        case CListBoxEx::SelectionChangedMessage:
            if (wParam == MacroListId)
                selectionChanged();
            return 0;
        default:
            return CRegionDlg::receiveMessage(message, wParam, lParam);
    }
}

// Page operations

void CDlgMacro::ShowAssignment() {
    StopCapture();
    // A page without a key code (0) shows nothing.
    if (keyCode() == 0)
        return;
    // Edits that were not applied are dropped here.
    loadMacros();
    const KeyAssignment assignment = KeyTable::instance().entry(keyCode());
    // The key's macro is selected and scrolled to only when its index is a row of the reloaded
    // list; any other assignment leaves nothing selected and the loop field at 1.
    if (assignment.type == AssignMacro && assignment.value >= 0 &&
        assignment.value < macroList_->count()) {
        macroList_->setSelectedRow(assignment.value);
        macroList_->scrollToItem(macroList_->item(assignment.value));
        showMacro(assignment.value);
        return;
    }
    if (macroList_->count() > 0)
        macroList_->setSelectedRow(-1);
    setLoopCountText(1);
}

void CDlgMacro::ApplyAssignment() {
    StopCapture();
    if (keyCode() == 0)
        return;
    // Storing first makes the selected row the macro's position in the stored table, which is the
    // value the key records.
    storeMacros();
    const int macro = macroList_->selectedRow();
    // With no macro selected the key gets the default assignment instead.
    KeyTable::instance().entry(keyCode()) = macro >= 0
                                                ? KeyAssignment{keyCode(), AssignMacro, macro}
                                                : KeyAssignment{keyCode(), AssignDefault, 0};
    MainWindowReference::post(MainWindowReference::KeyChanged, 0, keyCode());
}

void CDlgMacro::RestoreDefault() {
    StopCapture();
    if (keyCode() == 0)
        return;
    // Only the key's entry changes; the macro list and table are left as they are and nothing is
    // stored.
    KeyTable::instance().entry(keyCode()) = {keyCode(), AssignDefault, 0};
    macroList_->setSelectedRow(-1);
    eventList_->clear();
}

void CDlgMacro::ClearSelection() {
    eventList_->clear();
    macroList_->setSelectedRow(-1);
}

// Window events

void CDlgMacro::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(QPoint(0, 0), skin_.normal);
    drawPageText(painter, skinRect(15, 11, 127, 31), text("str_macrolist"), LabelColour);
    drawPageText(painter, skinRect(141, 11, 262, 31), text("str_editlist"), LabelColour);
}

void CDlgMacro::mousePressEvent(QMouseEvent* event) {
    // A press on the page is the page's own and does not move the dialog.
    event->accept();
}

bool CDlgMacro::event(QEvent* event) {
    // Help has nothing to show here, and the dialog behind the page is not asked either.
    return takeSwallowedKeyOrHelp(event) || CRegionDlg::event(event);
}

bool CDlgMacro::eventFilter(QObject* watched, QEvent* event) {
    // Only the two lists and the two number fields are handled here; every other object goes to
    // the base class.
    const bool field = watched == loopCountField_ || watched == delayField_;
    const bool ours = field || watched == macroList_ || watched == eventList_;
    if (!ours)
        return CRegionDlg::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Enter, Escape and Space go no further; a rename's field takes Enter and Escape
            // itself, before they get here.
            return isSwallowedKey(event);
        // The hook stops while a field has the focus but recording_ stays true, so leaving the
        // field turns capturing back on.
        case QEvent::FocusIn:
            // Typing a number is not part of the macro.
            if (field && recording_)
                hook_.SetHookStatus(0);
            return false;
        case QEvent::FocusOut:
            // A field that loses the focus because its page goes away resumes nothing.
            if (field && recording_ && isVisible())
                hook_.SetHookStatus(1);
            return false;
        default:
            return false;
    }
}
