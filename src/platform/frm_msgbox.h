#pragma once
// The program's own small message window, used for progress notes and notices in place of the
// system's message box. Every use starts from the design: callers set the message text and, when
// they need to, the caption, the height and the message font size, then show it without waiting
// (and unload it later) or modally (OK unloads it).

#include <QLabel>

#include "platform/toolkit/form.h"
#include "platform/toolkit/picture_button.h"

namespace lrv {

class FrmMsgBox : public SingleForm<FrmMsgBox> {
    Q_OBJECT
public:
    FrmMsgBox();

    QLabel* lblMsg = nullptr;
    PictureButton* btnOK = nullptr;

    // Font size of the message in points (the design's is 9.75).
    void setMessageFontSize(qreal points);

    static constexpr int kDesignWidthTwips = 5790;
    static constexpr int kDesignHeightTwips = 3195;

protected:
    void showEvent(QShowEvent* event) override;
    // Enter and Esc press OK, as in any one-button notice.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void btnOK_Click();
};

}  // namespace lrv
