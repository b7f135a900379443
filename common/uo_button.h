#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>

// A flat toolbar button: a picture and a caption on a light grey face, a
// raised edge while the pointer is over it and a sunken one while it is
// pressed (or checked). It counts the pointer as over it (ib_mousecaptured)
// from its first move over it until it leaves; its own press holds the
// pointer, so that the release reaches it wherever it is, and only a release
// that follows its own press clicks. Owners set the public fields, then call
// constructor() once; they extend a press or release through onLButtonDown /
// onLButtonUp, which run after the button's own handling. Positions and
// sizes are layout units.
class uo_button : public QWidget {
    Q_OBJECT
public:
    explicit uo_button(QWidget* parent = nullptr);

    static constexpr int bdr_raisedinner = 4;
    static constexpr int bdr_sunkenouter = 2;
    static constexpr int bf_rect = 15;
    static constexpr int ll_toolbarrgb = 15790320;

    bool ib_mousecaptured = false;
    bool ib_buttonchecked = false;
    int ii_buttonstyle = 0; // 1 check button, else push button
    int ii_buttontype = 0;  // 1 picture left, 2 picture above, 3 picture only
    QString is_buttontext;
    QString is_picnormal;
    QString is_picdisabled;
    QString is_picmouseover;
    QString is_picclickdown;

    QLabel* p_1 = nullptr;
    QLabel* st_1 = nullptr;

    // Lays the button out from the fields (the runtime's constructor event).
    void constructor();

    // The mouse events; flags 1 is the left button alone. Positions are
    // layout units relative to the button.
    long mousemove(quint32 flags, int xpos, int ypos);
    long lbuttondown(quint32 flags, int xpos, int ypos);
    long lbuttonup(quint32 flags, int xpos, int ypos);

    // A click from the keyboard: Enter, Return or Space on the focused button.
    void activate();

    // 1 normal, 2 hover, 3 pressed; other values do nothing.
    int of_setbuttoneffects(int ai_buttontype);

    // Size in layout units (what the leave test compares with).
    int widthUnits() const { return m_width; }
    int heightUnits() const { return m_height; }
    void setGeometryUnits(int x, int y, int width, int height);

    // The effect last shown (1, 2 or 3).
    int effect() const { return m_effect; }
    // The picture file p_1 shows now.
    QString shownPicture() const { return m_shownPicture; }

    std::function<void()> onLButtonDown;
    std::function<void()> onLButtonUp;

Q_SIGNALS:
    // Posted at the end of every release that follows the button's own press.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool outside(int xpos, int ypos) const;
    void capture();
    void releaseCapture();
    void showPicture(const QString& file);
    void resizeSelf(int width, int height);

    int m_x = 0;
    int m_y = 0;
    int m_width = 338;
    int m_height = 84;
    int m_effect = 1;
    bool m_pressed = false; // its own press, not yet released
    QString m_shownPicture;
};
