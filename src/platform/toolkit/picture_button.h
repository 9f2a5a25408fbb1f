#pragma once
// A button drawn with the program's button picture. It can click audibly on press and release.

#include <QPushButton>

namespace lrv {

class PictureButton : public QPushButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

    // Plays the click sound on mouse press and on release.
    void setClickSound(bool on) { m_clickSound = on; }
    bool clickSound() const { return m_clickSound; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_clickSound = false;
};

}  // namespace lrv
