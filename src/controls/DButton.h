/** @file DButton.h
 *  The owner-drawn push button: a picture beside, above or below a word-wrapped caption, a raised,
 *  flat, edged or "XP" border that follows the pointer, hover and click sounds and an optional link. */
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>

class PropertyBag;
class QShortcut;
class ButtonSound;

/**
 * Properties are read with Name() and written with Name(value), under the names a host saves them by.
 * Geometry is in the control's pixels. Key codes are the Windows virtual-key codes (Enter 13, Esc 27,
 * Space 32, letters their capital's code) and shift states the usual mask (1 Shift, 2 Ctrl, 4 Alt);
 * mouse buttons are 1 left, 2 right, 4 middle. KeyDown, KeyPress and KeyUp pass their codes by
 * reference, so a handler connected directly may change them.
 */
class DButton : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DButton)

public:
    enum PicturePositions : qint32 { PictureAbove = 0, PictureLeft = 1, PictureRight = 2, PictureBelow = 3 };
    enum PictureSizes : qint32 { Size16 = 0, Size32 = 1, SizeOwn = 2 };

    explicit DButton(QWidget *parent = nullptr, const QString &name = QStringLiteral("DButton1"));
    ~DButton() override;

    // Properties.
    QString caption() const { return m_caption; }
    void caption(const QString &value);
    qint32 PicturePosition() const { return m_picturePosition; }
    void PicturePosition(qint32 value);
    QPixmap Picture() const { return m_picture; }
    void Picture(const QPixmap &value);
    qint32 PictureWidth() const { return m_pictureWidth; }
    void PictureWidth(qint32 value);
    qint32 PictureHeight() const { return m_pictureHeight; }
    void PictureHeight(qint32 value);
    qint32 PictureSize() const { return m_pictureSize; }
    void PictureSize(qint32 value);
    QPixmap PictureHover() const { return m_pictureHover; }
    void PictureHover(const QPixmap &value);
    bool Enabled() const { return isEnabled(); }
    void Enabled(bool value);
    QFont Font() const { return font(); }
    void Font(const QFont &value);
    QPixmap MouseIcon() const { return m_mouseIcon; }
    void MouseIcon(const QPixmap &value);
    qint16 MousePointer() const { return m_mousePointer; }
    void MousePointer(qint16 value);
    bool ShowBorderOnFocus() const { return m_showBorderOnFocus; }
    void ShowBorderOnFocus(bool value);
    bool ShowFocusRect() const { return m_showFocusRect; }
    void ShowFocusRect(bool value);
    bool RAISED() const { return m_raised; }
    void RAISED(bool value);
    bool BorderEdged() const { return m_borderEdged; }
    void BorderEdged(bool value);
    QString URL() const { return m_url; }
    void URL(const QString &value);
    bool XPStyle() const { return m_xpStyle; }
    void XPStyle(bool value);
    QColor XPColor_Pressed() const { return m_xpColorPressed; }
    void XPColor_Pressed(const QColor &value);
    QColor XPColor_Hover() const { return m_xpColorHover; }
    void XPColor_Hover(const QColor &value);
    bool XPDefaultColors() const { return m_xpDefaultColors; }
    void XPDefaultColors(bool value);
    QColor BackColor() const { return m_backColor; }
    void BackColor(const QColor &value);
    QColor ForeColor() const { return m_foreColor; }
    void ForeColor(const QColor &value);
    QString SoundOver() const { return m_soundOver; }
    void SoundOver(const QString &value);
    QString SoundClick() const { return m_soundClick; }
    void SoundClick(const QString &value);

    /// The control's window.
    WId hWnd() const { return winId(); }
    /// The control's tag text.
    QString version() const { return m_tag; }
    void version(const QString &) {}
    QString Tag() const { return m_tag; }
    void Tag(const QString &value) { m_tag = value; }

    /// The host's default button (Enter) and cancel button (Esc): their access keys click it, and
    /// the default button carries the heavier border.
    bool Default() const { return m_default; }
    void Default(bool value);
    bool Cancel() const { return m_cancel; }
    void Cancel(bool value);

    // Methods.
    /// Splits the colour of the control's pixel (0, 0) into the R, G and B components.
    void ConvertRGB();
    /// Repaints the control into its off-screen image and shows it.
    void Refresh();
    /// Opens URL: a "mailto:" link through the desktop, any other through the host's link service.
    void GoToURL();
    /// Esc or Enter pressed as the host's access key for this button.
    void AccessKeyPress(qint16 KeyAscii);

    /// Saves the properties into bag, in their fixed order, leaving out values equal to the defaults.
    void WriteProperties(PropertyBag &bag) const;
    /// Reads the properties from bag (missing keys give the defaults) and repaints once.
    void ReadProperties(const PropertyBag &bag);

    /// Opens a link: the desktop's "open" for mail links, the host's navigation for others. Hosts
    /// and tests replace them; both default to the desktop's handler.
    std::function<void(const QUrl &)> shellOpen;
    std::function<void(const QUrl &)> hyperlinkNavigate;

    // State, for hosts and tests.
    bool IsPressed() const { return m_pressed; }
    bool IsHovering() const { return m_hovering; }
    bool IsFocused() const { return m_focused; }
    QRect CaptionRect() const { return m_captionRect; }
    QRect PictureRect() const { return m_pictureRect; }
    QRect FocusRect() const { return m_focusRect; }
    const QImage &Canvas() const { return m_canvas; }
    double ComponentR() const { return m_r; }
    double ComponentG() const { return m_g; }
    double ComponentB() const { return m_b; }
    /// The sound file last started, "" when none (a missing file starts nothing).
    QString LastSoundPlayed() const { return m_lastSound; }

signals:
    void Click();
    void KeyDown(qint16 &KeyCode, qint16 &Shift);
    void KeyPress(qint16 &KeyAscii);
    void KeyUp(qint16 &KeyCode, qint16 &Shift);
    void MouseDown(qint16 Button, qint16 Shift, float x, float y);
    void MouseMove(qint16 Button, qint16 Shift, float x, float y);
    void MouseUp(qint16 Button, qint16 Shift, float x, float y);
    void MouseIn(qint16 Shift);
    void MouseOut(qint16 Shift);
    /// A property was written (the host's cue that there is something to save).
    void PropertyChanged(const QString &key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void changed(const QString &key, bool repaint);
    void mouseDown(qint16 button, qint16 shift, float x, float y);
    bool inside(float x, float y) const;
    void hoverTick();
    void applyPictureSize();
    void applyCursor();
    void playSound(const QString &path, ButtonSound *&sound);
    void clearTo(const QColor &colour);
    void layout(QPainter &painter);
    void drawPicture(QPainter &painter);
    void drawCaption(QPainter &painter);
    void drawBorder(QPainter &painter);
    void box(QPainter &painter, double a, double b, double c, double d, const QColor &colour);
    void line(QPainter &painter, int a, int b, int c, int d, const QColor &colour);
    QColor systemColour(int role) const;
    QFont ambientFont() const;

    // Properties.
    QString m_name;
    QString m_caption;
    qint32 m_picturePosition = PictureLeft;
    QPixmap m_picture;
    qint32 m_pictureWidth = 16;
    qint32 m_pictureHeight = 16;
    qint32 m_pictureSize = Size16;
    QPixmap m_pictureHover;
    QPixmap m_mouseIcon;
    qint16 m_mousePointer = 0;
    bool m_showBorderOnFocus = true;
    bool m_showFocusRect = true;
    bool m_raised = true;
    bool m_borderEdged = false;
    QString m_url;
    bool m_xpStyle = false;
    QColor m_xpColorPressed;
    QColor m_xpColorHover;
    bool m_xpDefaultColors = true;
    QColor m_backColor;
    QColor m_foreColor;
    QString m_soundOver = QStringLiteral(".\\resources\\over.wav");
    QString m_soundClick = QStringLiteral(".\\resources\\click.wav");
    QString m_tag;
    bool m_default = false;
    bool m_cancel = false;

    // State.
    bool m_focused = false;
    bool m_pressed = false;
    bool m_hovering = false;
    bool m_keyHeld = false;
    qint16 m_lastButton = 0;
    qint16 m_lastShift = 0;
    float m_lastX = 0;
    float m_lastY = 0;
    QPixmap m_normalPicture;
    QRect m_innerRect;
    QRect m_focusRect;
    QRect m_captionRect;
    QRect m_pictureRect;
    double m_r = 0;
    double m_g = 0;
    double m_b = 0;
    double m_hoverLighten = 100;
    double m_pressedLighten = 160;
    QColor m_currentBack;
    QColor m_currentFore;
    QImage m_canvas;
    QImage m_pictureSurface;
    QTimer m_hoverTimer;
    ButtonSound *m_overSound = nullptr;
    ButtonSound *m_clickSound = nullptr;
    QString m_lastSound;
    QShortcut *m_defaultKey = nullptr;
    QShortcut *m_defaultKeyPad = nullptr;
    QShortcut *m_cancelKey = nullptr;
};
