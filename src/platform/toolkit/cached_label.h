#pragma once
// A label that lays its text out once and then paints a picture of it. The ticker's panel rolls
// open a strip at a time, and an ordinary label would shape its whole wrapped text again for
// every strip; this one does so only when the text or its looks change.

#include <QFont>
#include <QLabel>
#include <QPixmap>

namespace lrv {

class CachedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Looks {
        QString text;
        QSize size;
        QFont font;
        QPalette palette;
        Qt::Alignment alignment;
        bool enabled = true;
        qreal pixelRatio = 1;
        bool operator==(const Looks& other) const;
    };
    Looks looks() const;

    QPixmap m_picture;
    Looks m_pictured;
};

}  // namespace lrv
