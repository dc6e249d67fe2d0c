/** @file DButton.cpp
 *  The owner-drawn push button. */
#include "DButton.h"

#include "ButtonSound.h"
#include "HeldKeyGuard.h"
#include "PropertyBag.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QStyleOption>

namespace {

// The system colours the drawing names, as the palette holds them.
constexpr QPalette::ColorRole Highlight3D = QPalette::Light;   // 3-D highlight
constexpr QPalette::ColorRole Light3D = QPalette::Midlight;    // 3-D light
constexpr QPalette::ColorRole ButtonShadow = QPalette::Dark;   // button shadow
constexpr QPalette::ColorRole DarkShadow3D = QPalette::Shadow; // 3-D dark shadow

// The modifiers as a bit mask of Shift 1, Control 2 and Alt 4, so Shift+Alt gives 5.
qint16 shiftMask(Qt::KeyboardModifiers modifiers)
{
    qint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= 1;
    if (modifiers & Qt::ControlModifier)
        mask |= 2;
    if (modifiers & Qt::AltModifier)
        mask |= 4;
    return mask;
}

// One button as 1, 2 or 4, and any other button, such as a side button, gives 0.
qint16 buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// All buttons held, as the same bits combined: left and middle held together give 5.
qint16 buttonsCode(Qt::MouseButtons buttons)
{
    return qint16((buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0)
                  | (buttons & Qt::MiddleButton ? 4 : 0));
}

// Windows virtual-key codes of the keys a host is likely to look at.
qint16 virtualKey(int key)
{
    // Letters and digits keep their Qt values, which equal their virtual-key codes (Qt::Key_A is
    // 65).
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return qint16(key);
    // F1 is 112 and each later function key is one more, so F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return qint16(112 + key - Qt::Key_F1);
    // Any key not listed gives 0, which keyPressEvent treats as neither Return nor Space.
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

// Maps the MousePointer numbers to Qt shapes: 5 and 15 both give the four-way arrow, and 4 or any
// unknown number falls back to the arrow.
Qt::CursorShape cursorShape(qint16 pointer)
{
    switch (pointer) {
    case 1: return Qt::ArrowCursor;
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5:
    case 15: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

// Clamps to 0..255 and truncates, so 300.7 gives 255, -3 gives 0 and 128.9 gives 128.
int clampComponent(double value) { return value > 255 ? 255 : (value < 0 ? 0 : int(value)); }

} // namespace

// The caption starts as the control's name, the same value WriteProperties and ReadProperties use
// as the Caption default.
DButton::DButton(QWidget *parent, const QString &name) : QWidget(parent), m_name(name), m_caption(name)
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking delivers moves with no button held, which mouseMoveEvent needs in order to
    // notice the pointer coming in.
    setMouseTracking(true);
    // paintEvent covers the whole widget with m_canvas, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // These colours start from the active palette, the same values used as their defaults when
    // saving and reading.
    m_xpColorPressed = systemColour(Highlight3D);
    m_xpColorHover = systemColour(Light3D);
    m_backColor = systemColour(QPalette::Button);
    m_foreColor = systemColour(QPalette::ButtonText);
    // While hovering, the timer polls every 10 ms for the pointer leaving; see hoverTick.
    m_hoverTimer.setInterval(10);
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] { hoverTick(); });
    // Both hooks default to the desktop's URL handler, and GoToURL picks one by the URL's scheme.
    shellOpen = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    hyperlinkNavigate = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    // The inner rect runs from (4,4) to (W-4,H-4) and the focus rect sits 2 pixels in; resizeEvent
    // recomputes both with the same formula.
    m_innerRect = QRect(QPoint(4, 4), QPoint(width() - 4, height() - 4));
    m_focusRect = QRect(QPoint(2, 2), QPoint(width() - 2, height() - 2));
}

DButton::~DButton() = default;

// Always the Active colour group, so an inactive window draws with the same colours.
QColor DButton::systemColour(int role) const { return palette().color(QPalette::Active, QPalette::ColorRole(role)); }

// The parent's font, or the application's when there is no parent; it is the Font default when
// saving and reading.
QFont DButton::ambientFont() const { return parentWidget() ? parentWidget()->font() : QApplication::font(); }

// Each setter that goes through here emits PropertyChanged with its saved key, and a true repaint
// redraws the canvas when the look depends on the value.
void DButton::changed(const QString &key, bool repaint)
{
    emit PropertyChanged(key);
    if (repaint)
        Refresh();
}

// ---- Properties -------------------------------------------------------------------------------

void DButton::caption(const QString &value)
{
    m_caption = value;
    // The accessible name follows the caption.
    setAccessibleName(value);
    changed(QStringLiteral("Caption"), true);
}

void DButton::PicturePosition(qint32 value)
{
    m_picturePosition = value;
    changed(QStringLiteral("PicturePosition"), true);
}

void DButton::Picture(const QPixmap &value)
{
    // m_normalPicture keeps the resting picture, which hoverTick puts back after m_picture has
    // been swapped for the hover picture.
    m_picture = value;
    m_normalPicture = value;
    // Under SizeOwn the width and height follow the new picture at once.
    if (m_pictureSize == SizeOwn)
        applyPictureSize();
    changed(QStringLiteral("Picture"), true);
}

void DButton::PictureWidth(qint32 value)
{
    m_pictureWidth = value;
    changed(QStringLiteral("PictureWidth"), true);
}

void DButton::PictureHeight(qint32 value)
{
    m_pictureHeight = value;
    changed(QStringLiteral("PictureHeight"), true);
}

// Size16 forces 16×16, Size32 or a missing picture gives 32×32, and SizeOwn takes the picture's
// own size; any other value leaves the width and height set through PictureWidth and
// PictureHeight.
void DButton::applyPictureSize()
{
    if (m_pictureSize == Size16) {
        m_pictureWidth = m_pictureHeight = 16;
    } else if (m_pictureSize == Size32 || m_picture.isNull()) {
        m_pictureWidth = m_pictureHeight = 32;
    } else if (m_pictureSize == SizeOwn) {
        m_pictureWidth = m_picture.width();
        m_pictureHeight = m_picture.height();
    }
}

void DButton::PictureSize(qint32 value)
{
    m_pictureSize = value;
    applyPictureSize();
    changed(QStringLiteral("PictureSize"), true);
}

void DButton::PictureHover(const QPixmap &value)
{
    m_pictureHover = value;
    // No repaint is needed, since the hover picture only shows the next time the pointer comes in.
    changed(QStringLiteral("PictureHover"), false);
}

void DButton::Enabled(bool value)
{
    // setEnabled sends EnabledChange, whose changeEvent already calls Refresh, and changed() then
    // refreshes once more.
    setEnabled(value); // the change event repaints
    changed(QStringLiteral("Enabled"), true);
}

void DButton::Font(const QFont &value)
{
    // Only the family, size, bold, italic, underline and strike-out are taken, and any other font
    // attribute stays as the current font had it. A size of 0 or less keeps the current point
    // size.
    QFont copy = font();
    copy.setFamily(value.family());
    copy.setPointSizeF(value.pointSizeF() > 0 ? value.pointSizeF() : copy.pointSizeF());
    copy.setBold(value.bold());
    copy.setItalic(value.italic());
    copy.setUnderline(value.underline());
    copy.setStrikeOut(value.strikeOut());
    setFont(copy); // the change event repaints
    changed(QStringLiteral("Font"), false);
}

void DButton::MouseIcon(const QPixmap &value)
{
    m_mouseIcon = value;
    changed(QStringLiteral("MouseIcon"), false);
}

void DButton::MousePointer(qint16 value)
{
    m_mousePointer = value;
    changed(QStringLiteral("MousePointer"), false);
}

void DButton::ShowBorderOnFocus(bool value)
{
    m_showBorderOnFocus = value;
    changed(QStringLiteral("ShowBorderOnFocus"), true);
}

void DButton::ShowFocusRect(bool value)
{
    m_showFocusRect = value;
    changed(QStringLiteral("ShowFocusRect"), true);
}

void DButton::RAISED(bool value)
{
    m_raised = value;
    changed(QStringLiteral("Raised"), false);
}

void DButton::BorderEdged(bool value)
{
    m_borderEdged = value;
    changed(QStringLiteral("BorderEdged"), true);
}

void DButton::URL(const QString &value)
{
    m_url = value;
    changed(QStringLiteral("URL"), false);
}

void DButton::XPStyle(bool value)
{
    m_xpStyle = value;
    changed(QStringLiteral("XPStyle"), true);
}

void DButton::XPColor_Pressed(const QColor &value)
{
    m_xpColorPressed = value;
    changed(QStringLiteral("XPColor_Pressed"), false);
}

void DButton::XPColor_Hover(const QColor &value)
{
    m_xpColorHover = value;
    changed(QStringLiteral("XPColor_Hover"), false);
}

void DButton::XPDefaultColors(bool value)
{
    m_xpDefaultColors = value;
    changed(QStringLiteral("XPDefaultColors"), false);
}

void DButton::BackColor(const QColor &value)
{
    m_backColor = value;
    changed(QStringLiteral("BackColor"), true);
}

void DButton::ForeColor(const QColor &value)
{
    m_foreColor = value;
    changed(QStringLiteral("ForeColor"), true);
}

void DButton::SoundOver(const QString &value)
{
    m_soundOver = value;
    changed(QStringLiteral("SoundOver"), false);
}

void DButton::SoundClick(const QString &value)
{
    m_soundClick = value;
    changed(QStringLiteral("SoundClick"), false);
}

// The Return and Enter shortcuts are made on the first true only; later calls just enable or
// disable them, so false leaves them in place but inert.
void DButton::Default(bool value)
{
    m_default = value;
    if (value && !m_defaultKey) {
        m_defaultKey = new QShortcut(QKeySequence(Qt::Key_Return), this);
        m_defaultKeyPad = new QShortcut(QKeySequence(Qt::Key_Enter), this);
        for (QShortcut *key : {m_defaultKey, m_defaultKeyPad}) {
            // WindowShortcut fires wherever focus is in this window, not only on this button.
            key->setContext(Qt::WindowShortcut);
            const int qtKey = key == m_defaultKey ? Qt::Key_Return : Qt::Key_Enter;
            connect(key, &QShortcut::activated, this, [this, qtKey] {
                // Guarded as keyPressEvent does; AccessKeyPress(13) then clicks.
                HeldKeyGuard::Guard(qtKey, this);
                AccessKeyPress(13);
            });
        }
    }
    if (m_defaultKey) {
        m_defaultKey->setEnabled(value);
        m_defaultKeyPad->setEnabled(value);
    }
    Refresh();
}

// Escape works like Default's keys and sends 27. There is no Refresh here because drawBorder does
// not look at m_cancel.
void DButton::Cancel(bool value)
{
    m_cancel = value;
    if (value && !m_cancelKey) {
        m_cancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        m_cancelKey->setContext(Qt::WindowShortcut);
        connect(m_cancelKey, &QShortcut::activated, this, [this] {
            HeldKeyGuard::Guard(Qt::Key_Escape, this);
            AccessKeyPress(27);
        });
    }
    if (m_cancelKey)
        m_cancelKey->setEnabled(value);
}

// ---- Saving -----------------------------------------------------------------------------------

void DButton::WriteProperties(PropertyBag &bag) const
{
    // Each key and default here matches the one ReadProperties uses for the same property.
    bag.WriteProperty(QStringLiteral("Caption"), m_caption, m_name);
    bag.WriteProperty(QStringLiteral("PicturePosition"), m_picturePosition, qint32(PictureLeft));
    bag.WriteProperty(QStringLiteral("Picture"), m_picture, QPixmap());
    bag.WriteProperty(QStringLiteral("PictureWidth"), m_pictureWidth, qint32(32));
    bag.WriteProperty(QStringLiteral("PictureHeight"), m_pictureHeight, qint32(32));
    bag.WriteProperty(QStringLiteral("PictureSize"), m_pictureSize, qint32(Size32));
    bag.WriteProperty(QStringLiteral("PictureHover"), m_pictureHover, QPixmap());
    // Enabled's default is false, as in ReadProperties, so a bag without the key reads back as
    // disabled.
    bag.WriteProperty(QStringLiteral("Enabled"), isEnabled(), false);
    bag.WriteProperty(QStringLiteral("Font"), font(), ambientFont());
    bag.WriteProperty(QStringLiteral("MouseIcon"), m_mouseIcon, QPixmap());
    bag.WriteProperty(QStringLiteral("MousePointer"), m_mousePointer, qint16(0));
    bag.WriteProperty(QStringLiteral("ShowBorderOnFocus"), m_showBorderOnFocus, true);
    bag.WriteProperty(QStringLiteral("ShowFocusRect"), m_showFocusRect, true);
    bag.WriteProperty(QStringLiteral("Raised"), m_raised, true);
    bag.WriteProperty(QStringLiteral("BorderEdged"), m_borderEdged, false);
    bag.WriteProperty(QStringLiteral("URL"), m_url, QString());
    bag.WriteProperty(QStringLiteral("XPStyle"), m_xpStyle, false);
    bag.WriteProperty(QStringLiteral("XPColor_Pressed"), m_xpColorPressed, systemColour(Highlight3D));
    bag.WriteProperty(QStringLiteral("XPColor_Hover"), m_xpColorHover, systemColour(Light3D));
    bag.WriteProperty(QStringLiteral("XPDefaultColors"), m_xpDefaultColors, true);
    bag.WriteProperty(QStringLiteral("BackColor"), m_backColor, systemColour(QPalette::Button));
    bag.WriteProperty(QStringLiteral("ForeColor"), m_foreColor, systemColour(QPalette::ButtonText));
    // The sound paths keep Windows backslashes, and playSound turns them into forward slashes.
    bag.WriteProperty(QStringLiteral("SoundOver"), m_soundOver, QStringLiteral(".\\resources\\over.wav"));
    bag.WriteProperty(QStringLiteral("SoundClick"), m_soundClick, QStringLiteral(".\\resources\\click.wav"));
}

void DButton::ReadProperties(const PropertyBag &bag)
{
    const QSignalBlocker quiet(this); // reading is not a change to save
    // Fields are set directly rather than through the setters, and the single Refresh at the end
    // draws them all.
    m_caption = bag.ReadProperty(QStringLiteral("Caption"), m_name).toString();
    m_picturePosition = bag.ReadProperty(QStringLiteral("PicturePosition"), qint32(PictureLeft)).toInt();
    m_picture = bag.ReadProperty(QStringLiteral("Picture"), QPixmap()).value<QPixmap>();
    m_normalPicture = m_picture;
    m_pictureWidth = bag.ReadProperty(QStringLiteral("PictureWidth"), qint32(32)).toInt();
    m_pictureHeight = bag.ReadProperty(QStringLiteral("PictureHeight"), qint32(32)).toInt();
    m_pictureSize = bag.ReadProperty(QStringLiteral("PictureSize"), qint32(Size32)).toInt();
    m_pictureHover = bag.ReadProperty(QStringLiteral("PictureHover"), QPixmap()).value<QPixmap>();
    setEnabled(bag.ReadProperty(QStringLiteral("Enabled"), false).toBool());
    setFont(bag.ReadProperty(QStringLiteral("Font"), ambientFont()).value<QFont>());
    m_mouseIcon = bag.ReadProperty(QStringLiteral("MouseIcon"), QPixmap()).value<QPixmap>();
    m_mousePointer = qint16(bag.ReadProperty(QStringLiteral("MousePointer"), qint16(0)).toInt());
    m_showBorderOnFocus = bag.ReadProperty(QStringLiteral("ShowBorderOnFocus"), true).toBool();
    m_showFocusRect = bag.ReadProperty(QStringLiteral("ShowFocusRect"), true).toBool();
    m_raised = bag.ReadProperty(QStringLiteral("Raised"), true).toBool();
    m_borderEdged = bag.ReadProperty(QStringLiteral("BorderEdged"), false).toBool();
    m_url = bag.ReadProperty(QStringLiteral("URL"), QString()).toString();
    m_xpStyle = bag.ReadProperty(QStringLiteral("XPStyle"), false).toBool();
    m_xpColorPressed = bag.ReadProperty(QStringLiteral("XPColor_Pressed"), systemColour(Highlight3D)).value<QColor>();
    m_xpColorHover = bag.ReadProperty(QStringLiteral("XPColor_Hover"), systemColour(Light3D)).value<QColor>();
    m_xpDefaultColors = bag.ReadProperty(QStringLiteral("XPDefaultColors"), true).toBool();
    m_backColor = bag.ReadProperty(QStringLiteral("BackColor"), systemColour(QPalette::Button)).value<QColor>();
    m_foreColor = bag.ReadProperty(QStringLiteral("ForeColor"), systemColour(QPalette::ButtonText)).value<QColor>();
    m_soundOver = bag.ReadProperty(QStringLiteral("SoundOver"), QStringLiteral(".\\resources\\over.wav")).toString();
    m_soundClick = bag.ReadProperty(QStringLiteral("SoundClick"), QStringLiteral(".\\resources\\click.wav")).toString();
    Refresh();
}

// ---- Methods ----------------------------------------------------------------------------------

void DButton::ConvertRGB()
{
    // After clearTo the top-left pixel holds the colour just filled; with no canvas the current
    // back colour is used instead.
    const QRgb pixel = m_canvas.isNull() ? m_currentBack.rgb() : m_canvas.pixel(0, 0);
    // The colour is packed and split again. For R=10, G=20, B=30 the value is 1971210: /65536
    // truncates to 30, and (1971210-1966080)/256 = 5130/256 truncates to 20, leaving 10.
    const double colour = qRed(pixel) + qGreen(pixel) * 256.0 + qBlue(pixel) * 65536.0; // 0xBBGGRR
    m_b = double(qint64(colour / 65536));
    m_g = double(qint64((colour - m_b * 65536) / 256));
    m_r = colour - m_b * 65536 - m_g * 256;
}

// A mailto: address, in any case, goes to shellOpen as written, and any other non-empty text goes
// through QUrl::fromUserInput, so a bare host name gains a scheme. An empty URL or an unset hook
// does nothing.
void DButton::GoToURL()
{
    if (m_url.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        if (shellOpen)
            shellOpen(QUrl(m_url));
    } else if (!m_url.isEmpty()) {
        if (hyperlinkNavigate)
            hyperlinkNavigate(QUrl::fromUserInput(m_url));
    }
}

// Only 13 and 27, sent by the Default and Cancel shortcuts, click; any other code, or a disabled
// button, does nothing. Unlike a mouse click, no click sound plays.
void DButton::AccessKeyPress(qint16 KeyAscii)
{
    if (!isEnabled() || (KeyAscii != 27 && KeyAscii != 13))
        return;
    emit Click();
    GoToURL();
}

// sound is the caller's slot, m_overSound or m_clickSound: the player is made on the first play
// with this button as parent and reused after that.
void DButton::playSound(const QString &path, ButtonSound *&sound)
{
    // Paths are the Windows-style relative ones a host saves (".\resources\over.wav").
    QString local = path;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A relative path resolves against the process's working directory.
    const QFileInfo file(local);
    if (local.isEmpty() || !file.isFile())
        return; // a missing file is silent
    // The library loads only once a file exists to play, so a button with no sound files never
    // loads it.
    if (!sound) {
        ButtonSoundLibrary *library = LoadButtonSoundLibrary();
        if (!library)
            return; // without the sound library the button is silent
        sound = library->createSound(this);
    }
    sound->play(QUrl::fromLocalFile(file.absoluteFilePath()));
    m_lastSound = file.absoluteFilePath();
}

// ---- Input ------------------------------------------------------------------------------------

bool DButton::inside(float x, float y) const { return x >= 0 && x < width() && y >= 0 && y < height(); }

// The right button is reported but never presses the button. Position and button are kept so that
// a double click can replay the press.
void DButton::mouseDown(qint16 button, qint16 shift, float x, float y)
{
    m_lastButton = button;
    m_lastShift = shift;
    m_lastX = x;
    m_lastY = y;
    if (button != 2) {
        m_pressed = true;
        Refresh();
    }
    emit MouseDown(button, shift, x, y);
}

void DButton::mousePressEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    mouseDown(buttonCode(event->button()), shiftMask(event->modifiers()), float(p.x()), float(p.y()));
}

void DButton::mouseDoubleClickEvent(QMouseEvent *)
{
    // The second press of a double click presses the button again, so it clicks twice.
    grabMouse();
    // The press stored by the first click is replayed, so mouseReleaseEvent clicks a second time.
    mouseDown(m_lastButton, m_lastShift, m_lastX, m_lastY);
}

void DButton::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    const qint16 shift = shiftMask(event->modifiers());
    // Only the first move inside starts the hover; the timer, not a leave event, ends it.
    if (inside(float(p.x()), float(p.y())) && !m_hovering) {
        m_hoverTimer.start();
        m_hovering = true;
        if (!m_pictureHover.isNull())
            m_picture = m_pictureHover;
        emit MouseIn(shift);
        Refresh();
        repaint(); // the hover look is on screen before the sound starts
        playSound(m_soundOver, m_overSound);
    }
    // Every move is reported with all held buttons as a mask, including moves after the hover has
    // begun.
    emit MouseMove(buttonsCode(event->buttons()), shift, float(p.x()), float(p.y()));
}

void DButton::mouseReleaseEvent(QMouseEvent *event)
{
    releaseMouse();
    const QPointF p = event->position();
    const qint16 button = buttonCode(event->button());
    const qint16 shift = shiftMask(event->modifiers());
    m_pressed = false;
    // A right-button release only reports MouseUp.
    if (button != 2) {
        Refresh();
        // The click counts only when the button is released over the control; pressing and then
        // dragging off still redraws it released but sends no Click.
        if (inside(float(p.x()), float(p.y()))) {
            playSound(m_soundClick, m_clickSound);
            emit Click();
            GoToURL();
        }
    }
    emit MouseUp(button, shift, float(p.x()), float(p.y()));
}

// Runs every 10 ms while hovering, and does nothing while the widget under the cursor is this
// button. Once the cursor is over anything else, including another widget on top of it, the hover
// ends.
void DButton::hoverTick()
{
    if (QApplication::widgetAt(QCursor::pos()) == this)
        return;
    m_hoverTimer.stop();
    m_hovering = false;
    m_picture = m_normalPicture;
    emit MouseOut(m_lastShift);
    Refresh();
    if (m_pressed) {
        // Drawn released while the pointer is away, still pressed when it comes back.
        m_pressed = false;
        // The released look is drawn into the canvas, and then m_pressed is set back so a release
        // after the pointer returns still clicks.
        Refresh();
        m_pressed = true;
    }
}

// m_keyHeld lets only the first press of a held key act: repeats are ignored until keyReleaseEvent
// clears it. Return clicks at once, and Space also shows the pressed look until its release.
void DButton::keyPressEvent(QKeyEvent *event)
{
    qint16 keyCode = virtualKey(event->key());
    qint16 shift = shiftMask(event->modifiers());
    if (!m_keyHeld) {
        // The click may close this window; the key's repeats must not type into the next one.
        if (keyCode == 13 || keyCode == 32)
            HeldKeyGuard::Guard(event->key(), this, event->timestamp());
        if (keyCode == 13) {
            emit Click();
            GoToURL();
        } else if (keyCode == 32) {
            m_pressed = true;
            Refresh();
            emit Click();
            GoToURL();
        }
        m_keyHeld = true;
    }
    // KeyDown is sent for every press, repeats included.
    emit KeyDown(keyCode, shift);
    const QString text = event->text();
    // KeyPress carries only characters below 256, so other characters, such as Chinese text, give
    // KeyDown alone.
    if (!text.isEmpty() && text.at(0).unicode() < 256) {
        qint16 keyAscii = qint16(text.at(0).unicode());
        emit KeyPress(keyAscii);
    }
}

void DButton::keyReleaseEvent(QKeyEvent *event)
{
    // Auto-repeat sends release and press pairs on some systems; the key is still held.
    if (event->isAutoRepeat())
        return;
    qint16 keyCode = virtualKey(event->key());
    qint16 shift = shiftMask(event->modifiers());
    // Only Space has a pressed look to undo.
    if (keyCode == 32) {
        m_pressed = false;
        Refresh();
    }
    m_keyHeld = false;
    emit KeyUp(keyCode, shift);
}

void DButton::focusInEvent(QFocusEvent *)
{
    m_focused = true;
    Refresh();
}

// Losing focus also drops a Space press, so the button does not stay drawn pressed.
void DButton::focusOutEvent(QFocusEvent *)
{
    m_focused = false;
    m_pressed = false;
    Refresh();
}

void DButton::changeEvent(QEvent *event)
{
    // Font, enabled and palette changes redraw the canvas, which is otherwise only redrawn through
    // Refresh.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange
        || event->type() == QEvent::PaletteChange)
        Refresh();
    QWidget::changeEvent(event);
}

void DButton::resizeEvent(QResizeEvent *)
{
    // 150 twips, the smallest a host may make the control.
    if (width() < 10 || height() < 10) {
        resize(qMax(width(), 10), qMax(height(), 10));
        return; // the resize comes back here
    }
    // The same rects as the constructor, for the new size.
    m_innerRect = QRect(QPoint(4, 4), QPoint(width() - 4, height() - 4));
    m_focusRect = QRect(QPoint(2, 2), QPoint(width() - 2, height() - 2));
    Refresh();
}

// ---- Painting ---------------------------------------------------------------------------------

void DButton::paintEvent(QPaintEvent *)
{
    // Painting only copies the canvas: all drawing happens in Refresh, so a state change that
    // skips Refresh never shows.
    QPainter painter(this);
    painter.drawImage(0, 0, m_canvas);
}

// The fill is recorded as m_currentBack, which drawPicture and the focus rect use as their
// background.
void DButton::clearTo(const QColor &colour)
{
    m_currentBack = colour;
    m_canvas.fill(colour);
}

// Redraws the whole look into m_canvas and then schedules a paint. The order matters: background,
// picture, focus rect, caption, and finally the border on top.
void DButton::Refresh()
{
    const QSize size = QWidget::size();
    // The canvas is remade only when the size changes, and a zero size gives a null image, so
    // nothing is drawn.
    if (m_canvas.size() != size)
        m_canvas = QImage(size, QImage::Format_RGB32);
    if (m_canvas.isNull())
        return;

    // 1. background; 2. the "XP" colours
    m_currentFore = m_foreColor;
    clearTo(m_backColor);
    if (m_xpStyle) {
        // For a hover with default colours, the canvas is filled with the palette highlight, read
        // back through ConvertRGB, and each component is lightened by m_hoverLighten. With a
        // highlight of (0,120,215) and m_hoverLighten at 60, the fill is (60,180,255) after
        // clamping.
        if (!m_pressed && m_hovering) {
            if (m_xpDefaultColors) {
                clearTo(systemColour(QPalette::Highlight));
                ConvertRGB();
                clearTo(QColor(clampComponent(m_r + m_hoverLighten), clampComponent(m_g + m_hoverLighten),
                               clampComponent(m_b + m_hoverLighten)));
                m_currentFore = systemColour(QPalette::HighlightedText);
            } else {
                clearTo(m_xpColorHover);
            }
        }
        // Pressed with default colours lightens the m_r, m_g and m_b left by the latest
        // ConvertRGB, which runs only in the hover branch above.
        if (m_pressed) {
            if (m_xpDefaultColors)
                clearTo(QColor(clampComponent(m_r + m_pressedLighten), clampComponent(m_g + m_pressedLighten),
                               clampComponent(m_b + m_pressedLighten)));
            else
                clearTo(m_xpColorPressed);
        }
    }

    QPainter painter(&m_canvas);
    painter.setFont(font());
    layout(painter);
    drawPicture(painter);
    // The focus rect is drawn inside m_focusRect with its right and bottom one pixel in, on the
    // current back colour.
    if (m_focused && m_showFocusRect) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = m_focusRect.adjusted(0, 0, -1, -1);
        option.backgroundColor = m_currentBack;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    drawCaption(painter);
    drawBorder(painter);
    painter.end();
    // The cursor follows MousePointer on every redraw, so a new MousePointer value shows only at
    // the next Refresh.
    applyCursor();
    update();
}

// Measures the word-wrapped caption within the inner rect less a pixel on each side, then centres
// the caption and picture with a 4-pixel gap. For a 100×40 button the inner rect is 92×32 at
// (4,4); a 60×16 caption with a 16×16 picture on the left spans 80, so the picture sits at x 10, y
// 12, and the caption starts at 10+16+4=30.
void DButton::layout(QPainter &painter)
{
    const QRect &I = m_innerRect;
    const int iw = I.right() - I.left(); // corners (4, 4) and (W - 4, H - 4)
    const int ih = I.bottom() - I.top();
    const QRect measure(I.left() + 1, I.top(), qMax(iw - 2, 1), qMax(ih, 1));
    const QRect bound = m_caption.isEmpty()
        ? QRect()
        : painter.fontMetrics().boundingRect(measure, Qt::TextWordWrap | Qt::AlignHCenter, m_caption);
    const int tw = bound.width();
    const int th = bound.height();
    m_captionRect = QRect(I.left() + (iw - tw) / 2, I.top() + (ih - th) / 2, tw, th);
    // Without a picture the caption stays centred, and m_pictureRect keeps whatever it held.
    if (m_picture.isNull())
        return;
    const int pw = m_pictureWidth;
    const int ph = m_pictureHeight;
    // A picture with no caption is centred on its own.
    if (m_caption.isEmpty()) {
        m_pictureRect = QRect(I.left() + (iw - pw) / 2, I.top() + (ih - ph) / 2, pw, ph);
        return;
    }
    switch (m_picturePosition) {
    case PictureAbove:
        m_pictureRect = QRect(I.left() + (iw - pw) / 2, I.top() + (ih - (th + 4 + ph)) / 2, pw, ph);
        m_captionRect.moveTop(m_pictureRect.top() + ph + 4);
        break;
    case PictureLeft:
        m_pictureRect = QRect(I.left() + (iw - (tw + 4 + pw)) / 2, I.top() + (ih - ph) / 2, pw, ph);
        m_captionRect.moveLeft(m_pictureRect.left() + pw + 4);
        m_captionRect.moveTop(I.top() + (ih - th) / 2);
        break;
    case PictureRight:
        m_captionRect.moveLeft(I.left() + (iw - (tw + 4 + pw)) / 2);
        m_captionRect.moveTop(I.top() + (ih - th) / 2);
        m_pictureRect = QRect(m_captionRect.left() + tw + 4, I.top() + (ih - ph) / 2, pw, ph);
        break;
    case PictureBelow:
        m_captionRect.moveTop(I.top() + (ih - (th + 4 + ph)) / 2);
        m_pictureRect = QRect(I.left() + (iw - pw) / 2, m_captionRect.top() + th + 4, pw, ph);
        break;
    default: break; // the picture stays where it was
    }
}

void DButton::drawPicture(QPainter &painter)
{
    if (m_picture.isNull())
        return;
    // Pressed shifts the picture one pixel right and down.
    const QRect target = m_pressed ? m_pictureRect.translated(1, 1) : m_pictureRect;
    // Drawn at its own size first, then stretched into its place.
    m_pictureSurface = QImage(m_picture.size(), QImage::Format_RGB32);
    // The RGB32 surface has no alpha, so it is filled with the current back colour and transparent
    // parts show the button's present colour.
    m_pictureSurface.fill(m_currentBack);
    {
        QPainter surface(&m_pictureSurface);
        if (isEnabled()) {
            surface.drawPixmap(0, 0, m_picture);
        } else {
            QStyleOption option;
            option.initFrom(this);
            // A disabled button draws the style's greyed version of the picture.
            surface.drawPixmap(0, 0, style()->generatedIconPixmap(QIcon::Disabled, m_picture, &option));
        }
    }
    painter.drawImage(target, m_pictureSurface);
}

void DButton::drawCaption(QPainter &painter)
{
    if (m_caption.isEmpty())
        return;
    const int flags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop;
    // The caption sits 2 pixels right of its layout rect, or 3 right and 1 down when pressed, so a
    // press moves it one pixel each way.
    const QRect rect = m_pressed ? m_captionRect.translated(3, 1) : m_captionRect.translated(2, 0);
    if (isEnabled()) {
        painter.setPen(m_currentFore);
        painter.drawText(rect, flags, m_caption);
    } else {
        // Disabled text is etched: a highlight copy one pixel down and right, under text in the
        // shadow colour.
        painter.setPen(systemColour(Highlight3D));
        painter.drawText(rect.translated(1, 1), flags, m_caption);
        painter.setPen(systemColour(ButtonShadow));
        painter.drawText(rect, flags, m_caption);
        painter.setPen(m_currentFore);
    }
}

void DButton::box(QPainter &painter, double a, double b, double c, double d, const QColor &colour)
{
    const int left = qRound(a);
    const int top = qRound(b);
    painter.setPen(colour);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(left, top, qRound(c) - left, qRound(d) - top)); // outline through both corners
}

void DButton::line(QPainter &painter, int a, int b, int c, int d, const QColor &colour)
{
    // The end point itself is not drawn.
    painter.setPen(colour);
    // The end is pulled one step back toward the start, so line(2,2,W-4,2) covers x from 2 to W-5.
    // When that leaves a single pixel, including start equal to end, just that point is drawn.
    const int dx = c > a ? -1 : (c < a ? 1 : 0);
    const int dy = d > b ? -1 : (d < b ? 1 : 0);
    if (a == c + dx && b == d + dy)
        painter.drawPoint(a, b);
    else
        painter.drawLine(a, b, c + dx, d + dy);
}

// Boxes are drawn in order, each over the last, so where edges overlap the later colour wins.
void DButton::drawBorder(QPainter &painter)
{
    const int W = width();
    const int H = height();
    const QColor highlight = systemColour(Highlight3D);
    const QColor light = systemColour(Light3D);
    const QColor shadow = systemColour(ButtonShadow);
    const QColor dark = systemColour(DarkShadow3D);

    if (m_xpStyle) {
        // The XP look is a one-pixel frame on every edge, in the text colour while pressed or
        // hovered and in the highlight colour otherwise.
        const QColor colour = (m_pressed || m_hovering) ? m_currentFore : highlight;
        box(painter, 0, 0, W - 1, H - 1, colour);
        box(painter, 0, 0, W, H, colour);
        return;
    }
    if (m_borderEdged) {
        box(painter, 0, 0, W - 1, H - 1, shadow);
        box(painter, 1, 1, W - 2, H - 2, highlight);
        box(painter, 0, 0, W, H, dark);
        box(painter, 0, 0, W - 1, H - 1, highlight);
        box(painter, 0, 0, W - 2, H - 2, shadow);
        // Pressed turns the edged look into a sunken bevel and skips the hover and focus lines.
        if (m_pressed) {
            box(painter, 1, 1, W - 1, H - 1, shadow);
            box(painter, 0, 0, W, H, dark);
            box(painter, -1, -1, W - 1, H - 1, highlight);
            box(painter, 1.5, 1.5, W - 2, H - 2, dark);
            return;
        }
        // Hover or focus adds a highlight line two pixels in at the top and left, and a dark right
        // and bottom edge three pixels in.
        if (m_hovering || m_focused) {
            line(painter, 2, 2, W - 4, 2, highlight);
            line(painter, 2, 2, 2, H - 3, highlight);
            box(painter, 0, 0, W - 3, H - 3, dark);
        }
        return;
    }
    // The raised bevel has shadow on the right and bottom edges and highlight on the top and left.
    auto raisedBevel = [&] {
        box(painter, 0, 0, W - 1, H - 1, shadow);
        box(painter, 0, 0, W, H, highlight);
    };
    if (m_pressed) {
        box(painter, 1, 1, W - 1, H - 1, shadow);
        box(painter, 0, 0, W - 2, H - 2, light);
        box(painter, 0, 0, W, H, dark);
        box(painter, -1, -1, W - 1, H - 1, highlight);
    } else {
        // Hovering always shows the raised bevel; otherwise it shows only when Raised is set, so a
        // flat button rises under the pointer.
        if (m_hovering)
            raisedBevel();
        if (m_raised && !m_hovering)
            raisedBevel();
    }
    // The default button, or a focused raised button with ShowBorderOnFocus, gets a thicker frame:
    // dark on the right and bottom edges, shadow one pixel in, and highlight at the top and left.
    if (m_default || (m_raised && m_showBorderOnFocus && m_focused && !m_pressed)) {
        box(painter, 0, 0, W - 2, H - 2, shadow);
        box(painter, 0, 0, W, H, highlight);
        box(painter, -1, -1, W - 1, H - 1, dark);
    }
}

void DButton::applyCursor()
{
    // 0 returns to the parent's cursor, 99 uses MouseIcon (or returns to the parent's cursor when
    // there is no icon), and any other number maps through cursorShape.
    if (m_mousePointer == 0)
        unsetCursor();
    else if (m_mousePointer == 99)
        m_mouseIcon.isNull() ? unsetCursor() : setCursor(QCursor(m_mouseIcon));
    else
        setCursor(cursorShape(m_mousePointer));
}
