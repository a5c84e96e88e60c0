/*
 * Runs the same typed tests on the two six-look image buttons, CBitmapBtnExEx and CBitmapBtnEx.
 * Kind adapts their different SetImages calls to one form. SixImageButton builds a recording
 * window and a button on it, with six solid grey looks, the three caption colours and a caption. A
 * test can then tell the drawn look from a single pixel and read the messages the window received.
 * The cases cover which look wins, message order for presses and double clicks, which mouse moves
 * are passed on, a modal dialog opened on a press, repaints, picture cutting and the accessible
 * name.
 */
#include "ButtonTesting.h"

#include "controls/BitmapBtnEx.h"
#include "controls/BitmapBtnExEx.h"

#include <QAccessible>
#include <QDialog>
#include <QTimer>

using namespace buttons;

namespace {
// The same rectangle serves as the button's place and as the image area, so each picture is cut at
// the spot the button covers.
const QRect Geometry(20, 20, 80, 24);
// Indexes into the six images, in the order SetImages takes them.
enum { Idle, AlternativeIdle, Hover, Pressed, AlternativePressed, Disabled };
// Number 0 stands for a click in the recorded list; buttonMessages keeps it alongside the button's
// own messages.
constexpr std::uint32_t Click = 0;  // the platform click, recorded among the messages
constexpr std::uint32_t MouseMove = 0x0200;

// The two buttons take their images differently: skin pictures and a rectangle, or images
// and an area.
template <class Button>
struct Kind;

template <>
struct Kind<CBitmapBtnExEx> {
    static void setImages(CBitmapBtnExEx& button, const std::array<QImage, 6>& skins,
                          const QRect& r) {
        const auto p = [&](int look) { return QPixmap::fromImage(skins[look]); };
        // This button takes right and bottom edges: for Geometry they are 20 + 80 = 100 and 20 +
        // 24 = 44.
        button.SetImages(p(0), p(1), p(2), p(3), p(4), p(5), r.left(), r.top(),
                         r.left() + r.width(), r.top() + r.height());
    }
    static void setText(CBitmapBtnExEx& button, const QString& text) { button.SetText(text); }
};

template <>
struct Kind<CBitmapBtnEx> {
    static void setImages(CBitmapBtnEx& button, const std::array<QImage, 6>& skins,
                          const QRect& r) {
        // This button takes width and height, so Geometry is passed as 20, 20, 80, 24.
        button.SetImages(skins[0], skins[1], skins[2], skins[3], skins[4], skins[5], r.x(), r.y(),
                         r.width(), r.height());
    }
    static void setText(CBitmapBtnEx& button, const QString& text) { button.SetText(text); }
};

template <class Button, class Window = RecordingWindow>
struct SixImageButton {
    // Members are initialised in declaration order, so the window exists before the button is
    // created on it.
    std::unique_ptr<Window> window = activeWindow<Window>();
    Button* button = new Button(window.get());

    SixImageButton() {
        button->setGeometry(Geometry);
        std::array<QImage, 6> skins;
        for (int look = 0; look < 6; ++look)
            skins[look] = solidImage(window->size(), grey(LookGreys[look]));
        Kind<Button>::setImages(*button, skins, Geometry);
        button->SetColors(NormalColour, HoverColour, PressedColour);
        Kind<Button>::setText(*button, QStringLiteral("HH"));
        button->show();
        // The pointer starts on the window, off the button.
        QTest::mouseMove(window.get(), QPoint(230, 110));
    }
    QImage shot() const { return button->grab().toImage(); }
    // Since every look is solid, one pixel near the corner is enough to name the look.
    QRgb image() const { return shot().pixel(1, 1); }
    // The messages the button tells its window about presses, releases and double clicks,
    // with the platform clicks among them.
    std::vector<RecordingWindow::Message> buttonMessages() const {
        std::vector<RecordingWindow::Message> found;
        for (const auto& m : window->received)
            if (m.message == Click || (m.message >= WM_BTNEX_DBLCLK && m.message <= WM_BTNEX_UP))
                found.push_back(m);
        return found;
    }
    void recordClicks() {
        // Clicks go into the same list as the window's messages, so a click's place among the
        // down, up and double-click messages can be checked.
        QObject::connect(button, &QAbstractButton::clicked, [w = window.get()] {
            w->received.push_back({Click, 0, 0, false});
        });
    }
};

std::uint32_t screenPosition(QPoint p) {
    // Packs x into the low 16 bits and y into the high 16, each cut to 16 bits; for example (4, 5)
    // gives 0x00050004, and x = -10 gives 0xFFF6 in the low half.
    return std::uint32_t(std::uint16_t(p.x())) | std::uint32_t(std::uint16_t(p.y())) << 16;
}
}  // namespace

template <class Button>
class SixImageButtons : public ::testing::Test {};
using Kinds = ::testing::Types<CBitmapBtnExEx, CBitmapBtnEx>;
TYPED_TEST_SUITE(SixImageButtons, Kinds);

TYPED_TEST(SixImageButtons, LookTable) {
    struct Case {
        const char* name;
        bool checked, pressed, hovered, disabled, alternative;
        int look;
        QColor colour;
    };
    // Precedence in these rows: checked beats pressed, pressed beats hovered, and hovered beats
    // disabled. The alternative set changes only idle, hovered (which shows AlternativeIdle) and
    // checked. The caption colour follows the same precedence.
    const Case cases[] = {
        {"idle", false, false, false, false, false, Idle, NormalColour},
        {"alternative idle", false, false, false, false, true, AlternativeIdle, NormalColour},
        {"disabled", false, false, false, true, false, Disabled, NormalColour},
        {"disabled has no alternative", false, false, false, true, true, Disabled, NormalColour},
        {"hovered", false, false, true, false, false, Hover, HoverColour},
        {"hovered in the alternative set", false, false, true, false, true, AlternativeIdle,
         HoverColour},
        {"hovered beats disabled", false, false, true, true, false, Hover, HoverColour},
        {"pressed", false, true, false, false, false, Pressed, PressedColour},
        {"pressed has no alternative", false, true, false, false, true, Pressed, PressedColour},
        {"pressed beats hovered", false, true, true, false, true, Pressed, PressedColour},
        {"checked", true, false, false, false, false, Pressed, PressedColour},
        {"checked in the alternative set", true, false, false, false, true, AlternativePressed,
         PressedColour},
        {"checked beats pressed", true, true, false, false, true, AlternativePressed,
         PressedColour},
        {"checked beats hovered", true, false, true, false, false, Pressed, PressedColour},
        {"checked beats disabled", true, false, false, true, true, AlternativePressed,
         PressedColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SixImageButton<TypeParam> cell;
        if (c.hovered)
            QTest::mouseMove(cell.button, QPoint(3, 3));
        cell.button->SetChecked(c.checked);
        cell.button->SetAlternative(c.alternative);
        cell.button->setDown(c.pressed);
        cell.button->setEnabled(!c.disabled);
        EXPECT_EQ(cell.image(), grey(LookGreys[c.look]).rgb());
        EXPECT_EQ(captionColour(cell.shot()), c.colour);
    }
}

TYPED_TEST(SixImageButtons, DoubleClickGivesOneClickAndTheMessagesInOrder) {
    SixImageButton<TypeParam> cell;
    cell.recordClicks();
    // One double click must give a single click. Its second press arrives only as WM_BTNEX_DBLCLK,
    // followed by another WM_BTNEX_UP.
    QTest::mouseDClick(cell.button, Qt::LeftButton, {}, QPoint(5, 5));

    const std::int64_t self = cell.button->handle();
    ASSERT_NE(self, 0);
    const std::vector<RecordingWindow::Message> expected = {
        {WM_BTNEX_DOWN, 0x0201u << 16, self, true},
        {Click, 0, 0, false},
        {WM_BTNEX_UP, 0, self, true},
        {WM_BTNEX_DBLCLK, 0, self, true},
        {WM_BTNEX_UP, 0, self, true},
    };
    EXPECT_EQ(cell.buttonMessages(), expected);
}

TYPED_TEST(SixImageButtons, ReleaseOutsideAfterAPressSendsUpButNoClick) {
    SixImageButton<TypeParam> cell;
    cell.recordClicks();
    QTest::mouseMove(cell.button, QPoint(5, 5));
    QTest::mousePress(cell.button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(cell.image(), grey(LookGreys[Pressed]).rgb());

    // Off the button with the left button held: no longer pushed, no longer hovered.
    QTest::mouseMove(cell.button, QPoint(-15, 5));
    EXPECT_EQ(cell.image(), grey(LookGreys[Idle]).rgb());
    QTest::mouseRelease(cell.button, Qt::LeftButton, {}, QPoint(-15, 5));

    const std::int64_t self = cell.button->handle();
    // The release outside still sends WM_BTNEX_UP, but no click is recorded.
    const std::vector<RecordingWindow::Message> expected = {
        {WM_BTNEX_DOWN, 0x0201u << 16, self, true},
        {WM_BTNEX_UP, 0, self, true},
    };
    EXPECT_EQ(cell.buttonMessages(), expected);
}

TYPED_TEST(SixImageButtons, MovesReachTheWindowExceptHeldOnesWhileNotHovered) {
    SixImageButton<TypeParam> cell;
    const auto screen = [&](QPoint p) { return screenPosition(cell.button->mapToGlobal(p)); };
    QTest::mouseMove(cell.button, QPoint(4, 5));
    deliverPosted();
    // A move without buttons reaches the window with wParam 0 and the point in screen coordinates.
    std::vector<RecordingWindow::Message> expected = {{MouseMove, 0, screen({4, 5}), false}};
    EXPECT_EQ(cell.window->messages(MouseMove), expected);

    cell.window->received.clear();
    QTest::mousePress(cell.button, Qt::LeftButton, {}, QPoint(4, 5));
    QTest::mouseMove(cell.button, QPoint(6, 5));    // held and hovered: passed on
    QTest::mouseMove(cell.button, QPoint(-10, 5));  // leaves: passed on, hover ends
    QTest::mouseMove(cell.button, QPoint(-20, 5));  // held, not hovered: kept
    QTest::mouseMove(cell.button, QPoint(6, 5));    // back, still held and not hovered: kept
    deliverPosted();
    // Every held move carries this flag in wParam.
    const std::uint64_t leftButton = 0x0001;
    expected = {{MouseMove, leftButton, screen({6, 5}), false},
                {MouseMove, leftButton, screen({-10, 5}), false}};
    EXPECT_EQ(cell.window->messages(MouseMove), expected);
    QTest::mouseRelease(cell.button, Qt::LeftButton, {}, QPoint(6, 5));
}

namespace {
// Answers a press with a modal dialog, in which the mouse button is released - or not, when
// the user holds it until the dialog has closed.
class DialogOnPress : public RecordingWindow {
public:
    // When false, the dialog closes with the mouse button still down, and the release comes later
    // on the button itself.
    bool releaseInDialog = true;

    std::int64_t receiveMessage(std::uint32_t message, std::uint64_t wParam,
                                std::int64_t lParam) override {
        // Recording first keeps the WM_BTNEX_DOWN entry ahead of anything that happens while the
        // dialog runs.
        RecordingWindow::receiveMessage(message, wParam, lParam);
        if (message == WM_BTNEX_DOWN) {
            QDialog dialog(this);
            dialog.resize(60, 60);
            // With a zero delay the lambda runs once exec has started the dialog's event loop;
            // accept then ends exec, so the press handler returns.
            QTimer::singleShot(0, &dialog, [&] {
                if (releaseInDialog)
                    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(5, 5));
                dialog.accept();
            });
            dialog.exec();
        }
        return 0;
    }
};
}  // namespace

TYPED_TEST(SixImageButtons, PressAnsweredWithAModalDialogDoesNotStayPushed) {
    for (const bool releaseInDialog : {true, false}) {
        SCOPED_TRACE(releaseInDialog);
        SixImageButton<TypeParam, DialogOnPress> cell;
        cell.window->releaseInDialog = releaseInDialog;
        cell.recordClicks();
        QTest::mousePress(cell.button, Qt::LeftButton, {}, QPoint(5, 5));

        // Whether or not the release reached the dialog, the press has ended by the time
        // mousePress returns: the button is not down and has already sent WM_BTNEX_UP.
        EXPECT_FALSE(cell.button->isDown());
        EXPECT_NE(cell.image(), grey(LookGreys[Pressed]).rgb());
        const std::int64_t self = cell.button->handle();
        const std::vector<RecordingWindow::Message> expected = {
            {WM_BTNEX_DOWN, 0x0201u << 16, self, true},
            {WM_BTNEX_UP, 0, self, true},
        };
        EXPECT_EQ(cell.buttonMessages(), expected);
        // A release after the dialog never reaches the button, which has ended the press.
        if (!releaseInDialog)
            QTest::mouseRelease(cell.button, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(cell.buttonMessages(), expected);
    }
}

TYPED_TEST(SixImageButtons, OwnerStatesRepaintOnlyOnAChange) {
    SixImageButton<TypeParam> cell;
    // Setting an owner state repaints only when it changes the value; setting the same value again
    // must not repaint.
    EXPECT_TRUE(repaintsOn(cell.button, [&] { cell.button->SetChecked(true); }));
    EXPECT_FALSE(repaintsOn(cell.button, [&] { cell.button->SetChecked(true); }));
    EXPECT_TRUE(repaintsOn(cell.button, [&] { cell.button->SetAlternative(true); }));
    EXPECT_FALSE(repaintsOn(cell.button, [&] { cell.button->SetAlternative(true); }));
}

TYPED_TEST(SixImageButtons, ShowsItsPartOfThePicturesCutOnce) {
    SixImageButton<TypeParam> cell;
    QImage picture(cell.window->size(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x, y, 7));
    std::array<QImage, 6> pictures;
    pictures.fill(picture);
    Kind<TypeParam>::setText(*cell.button, QString());
    Kind<TypeParam>::setImages(*cell.button, pictures, QRect(30, 10, 80, 24));
    // With the area at (30, 10), the button's corner pixel (0, 0) shows picture pixel (30, 10),
    // and (79, 23) shows (30 + 79, 10 + 23) = (109, 33).
    EXPECT_EQ(cell.shot().pixel(0, 0), qRgb(30, 10, 7));
    EXPECT_EQ(cell.shot().pixel(79, 23), qRgb(109, 33, 7));

    // Drawing takes nothing from the pictures any more.
    pictures.fill(solidImage(picture.size(), Qt::black));
    picture.fill(Qt::black);
    EXPECT_EQ(cell.shot().pixel(79, 23), qRgb(109, 33, 7));
}

TYPED_TEST(SixImageButtons, AccessibleNameIsTheCaptionUnlessTheOwnerGivesOne) {
    SixImageButton<TypeParam> cell;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(cell.button);
    ASSERT_NE(accessible, nullptr);
    Kind<TypeParam>::setText(*cell.button, QStringLiteral("R&D"));
    // The caption, '&' included, serves as the accessible name and is returned unchanged by
    // GetText.
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("R&D"));
    EXPECT_EQ(cell.button->GetText(), QStringLiteral("R&D"));

    Kind<TypeParam>::setText(*cell.button, QString());
    // With an empty caption, the name and description given by the owner are the ones reported.
    cell.button->setAccessibleName(QStringLiteral("Automatic switch"));
    cell.button->setAccessibleDescription(QStringLiteral("On"));
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Automatic switch"));
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("On"));
}

TEST(CBitmapBtnEx, AnAreaOutsideItsImageLeavesThatLookEmpty) {
    SixImageButton<CBitmapBtnEx> cell;
    std::array<QImage, 6> images;
    for (int look = 0; look < 6; ++look)
        images[look] = solidImage(cell.window->size(), grey(LookGreys[look]));
    // The 50 by 50 idle image ends before the area's right and bottom edges (100 and 44), and the
    // disabled image is null. Neither look can show its grey, while the full-size alternative look
    // still does.
    images[Idle] = solidImage(QSize(50, 50), grey(LookGreys[Idle]));
    images[Disabled] = QImage();
    Kind<CBitmapBtnEx>::setImages(*cell.button, images, Geometry);
    Kind<CBitmapBtnEx>::setText(*cell.button, QString());

    EXPECT_NE(cell.image(), grey(LookGreys[Idle]).rgb());
    cell.button->SetAlternative(true);
    EXPECT_EQ(cell.image(), grey(LookGreys[AlternativeIdle]).rgb());
    cell.button->SetAlternative(false);
    cell.button->setEnabled(false);
    EXPECT_NE(cell.image(), grey(LookGreys[Disabled]).rgb());
}
