#include "platform/frm_msgbox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "app/shared_state.h"
#include "platform/toolkit/twips.h"
#include "platform/window_dressing.h"

namespace lrv {

FrmMsgBox::FrmMsgBox() {
    setObjectName(QStringLiteral("frmMsgBox"));
    // A fixed tool window: thin title bar, close box only, no taskbar entry.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    buildControls();
    applyWindowDressing(*this, TileReport::Silent);
}

void FrmMsgBox::buildControls() {
    setSizeTwips(kDesignWidthTwips, kDesignHeightTwips);
    setCaption(QString());

    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    place(lblMsg, 360, 240, 5055, 2355);
    lblMsg->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblMsg->setWordWrap(true);
    // Names of subjects and phrases go in here as they are, never read as markup.
    lblMsg->setTextFormat(Qt::PlainText);
    lblMsg->setAttribute(Qt::WA_TranslucentBackground);
    lblMsg->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent; }"));
    setMessageFontSize(9.75);

    btnOK = new PictureButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    place(btnOK, 1920, 2640, 1890, 320);
    // Caption 8 in the learner's language; "OK" where the captions are not read yet.
    btnOK->setText(Captions.orDefault(8, QStringLiteral("OK")));
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
}

void FrmMsgBox::setMessageFontSize(qreal points) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    lblMsg->setFont(font);
}

void FrmMsgBox::btnOK_Click() {
    Unload();
}

void FrmMsgBox::showEvent(QShowEvent* event) {
    // Centred on the window that was active, else on the screen.
    QWidget* owner = QApplication::activeWindow();
    if (owner == this) {
        owner = nullptr;
    }
    QRect area;
    if (owner != nullptr) {
        area = owner->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isValid()) {
        move(area.center() - rect().center());
    }
    btnOK->setFocus();
    Form::showEvent(event);
}

void FrmMsgBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            btnOK->click();
            return;
        default:
            Form::keyPressEvent(event);
    }
}

}  // namespace lrv
