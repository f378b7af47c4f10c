// The Qt widgets behind the windows: VpWidget shows a window's backing surface and turns Qt's
// input events into window messages; VpFrame is a top-level window's Qt window (title, icon,
// menu bar, the close box) around its client VpWidget.
#pragma once

#include "backend.h"

#include <QMargins>
#include <QWidget>

class QDialog;
class QMenuBar;

namespace vp {

class VpWidget : public QWidget {
public:
    VpWidget(HWND h, QWidget* parent);
    HWND hwnd() const { return m_hwnd; }
    void detach() { m_hwnd = nullptr; }
    void deliverMouse(QMouseEvent* e);
    void deliverKey(QKeyEvent* e, bool down);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override { deliverMouse(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { deliverMouse(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { deliverMouse(e); }
    void mouseMoveEvent(QMouseEvent* e) override { deliverMouse(e); }
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override { deliverKey(e, true); }
    void keyReleaseEvent(QKeyEvent* e) override { deliverKey(e, false); }
    // Tab is a key like any other: the dialog manager moves the focus, not Qt.
    bool focusNextPrevChild(bool) override { return false; }
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    HWND m_hwnd;
};

// Inverted pixels over the children of a top-level window (the parent DC that does not clip
// its children, as a drag figure uses).
class VpOverlay : public QWidget {
public:
    VpOverlay(HWND h, QWidget* parent);
    void detach() { m_hwnd = nullptr; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    HWND m_hwnd;
};

class VpFrame : public QWidget {
public:
    explicit VpFrame(HWND h);
    HWND hwnd() const { return m_hwnd; }
    void detach();
    VpWidget* client() const { return m_client; }
    VpOverlay* overlay() const { return m_overlay; }
    void setMenuBar(QMenuBar* bar); // takes ownership; null removes it
    QMenuBar* menuBar() const { return m_menuBar; }
    void setFrameRect(const QRect& r);
    void applyShowState(ShowState now, ShowState before);
    bool wasMaximizedBeforeMinimize() const { return m_maxBeforeMin; }
    void setInputEnabled(bool enabled);
    static QMargins decorationMargins();
    static int menuBarHeight();
    void layoutChildren();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    HWND m_hwnd;
    VpWidget* m_client;
    VpOverlay* m_overlay;
    QMenuBar* m_menuBar = nullptr;
    bool m_maxBeforeMin = false;
    bool m_applyingState = false;
};

// The virtual key of a key event: the keypad's by what Num Lock makes of it, the typing keys by
// their place (the native key code), the rest by Qt's key.
UINT vkFromKeyEvent(const QKeyEvent& e);

// Shows a Qt dialog (message box, file dialog) modally and runs our own loop until it is done,
// so that every message keeps one dispatch point. owner (a top-level window or null) is
// disabled meanwhile. A WM_QUIT met in the loop is posted again and rejects the dialog.
void runQtDialogModal(QDialog& dlg, HWND owner);
// Qt hands widgets the pointer's position rounded to the nearest logical pixel; on a scaled
// screen the window's own event still says where between them it stands. The tap keeps
// that (started with the application), and pointerPosition gives the logical pixel whose block
// of device pixels holds the pointer.
void installPointerTap();
QPoint pointerPosition(const QMouseEvent& e);

// MessageBoxA's box shown over a Qt dialog of the layer's own (the file dialog's question about
// an existing file), which stays on screen beneath it; the responder answers it as it answers
// MessageBoxA.
int messageBoxOver(QWidget* over, HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// What CommDlgExtendedError reports for the calling thread's last common dialog.
void setCommDlgError(DWORD error);

} // namespace vp
