#pragma once
// The splash window shown during start-up: logo, version, headline and a status box whose newest
// line stands on top. Any key removes it.

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>
#include <array>

#include "platform/toolkit/form.h"

namespace lrv {

class FrmSplash : public SingleForm<FrmSplash> {
    Q_OBJECT
public:
    FrmSplash();
    ~FrmSplash() override;

    QLabel* lblVersion = nullptr;
    QLabel* lblCopyRight = nullptr;
    QLabel* imgLogo = nullptr;
    std::array<QLabel*, 2> lblCatchyWord{};
    QLabel* lblLoading = nullptr;
    QPlainTextEdit* txtStatus = nullptr;

    // "v.<major>.<minor>.<revision>"
    static QString versionText(int major, int minor, int revision);

    // Puts a line in front of the status text when the splash is loaded and visible.
    static void prependStatus(const QString& line);
    // Sets the whole status text when the splash is loaded.
    static void setStatus(const QString& text);

    // The status box changes (and repaints) at most once a frame, however fast lines arrive.
    static constexpr int kFrameMs = 16;

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildControls();
    void statusChanged();
    void showPending();

    QElapsedTimer m_sinceChange;
    QTimer m_frameEnd;      // shows what came in since the last change
    QStringList m_pending;  // lines not in the box yet, oldest first
};

}  // namespace lrv
