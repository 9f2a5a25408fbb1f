#pragma once
// A button drawn with the program's button picture (its face, and the pressed face while held
// down) and bold dark text. It can click audibly on press and release.

#include <QPushButton>

namespace lrv {

class PictureButton : public QPushButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

    // Plays the click sound on mouse press and on release.
    void setClickSound(bool on) { m_clickSound = on; }
    bool clickSound() const { return m_clickSound; }

    // The picture drawn for the current state: ":/pictures/button_down.svg" while pressed,
    // ":/pictures/button.svg" otherwise.
    QString facePicture() const;

protected:
    // Enter presses a focused button, like Space (a plain push button outside a dialog would
    // pass it on).
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_clickSound = false;
};

}  // namespace lrv
