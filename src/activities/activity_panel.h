#pragma once
// The activity buttons of the main window: the catalogue of activity programs, their pictures
// and grid, the pointer and press feedback of the buttons, and their click (the launch).

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "platform/toolkit/read_ahead.h"

namespace lrv {

class FrmMain;
class ActivityLauncher;

class ActivityPanel : public QObject {
    Q_OBJECT
public:
    explicit ActivityPanel(FrmMain& window);
    ~ActivityPanel() override;

    // Connects the scroll bar; the window calls it once its controls exist.
    void wire();

    // Reads the pictures of the programs FileAct lists on a thread of its own, while start-up
    // pauses; Get_Activities takes what it read and reads again what it could not, so that
    // errors are reported where they were.
    void readPicturesAhead();
    // Builds the whole activity area from the programs FileAct lists.
    void Get_Activities();
    // Loads the normal and highlighted picture of one activity into ImgOFF and ImgON at
    // `imageIndex` (from 1). False after a failure, which has been reported and has ended the
    // program.
    bool Load_Activity_Images(short imageIndex, const QString& cfgPath, const QString& column);
    // Every activity button back to its resting picture.
    void Reset_Activity_Pictures();

    // Pointer feedback and press of button k, as the button's own events run them.
    void buttonMouseMove(int k);
    void buttonMouseDown(int k);
    void buttonMouseUp(int k, bool inside);
    // The click of btnAct(index): collects the study set and starts the activity.
    void btnAct_Click(int index);

    // The configuration database of a program file: the folder, the name up to its first dot,
    // ".cfg".
    static QString configPath(const QString& folder, const QString& programFile);
    // The name of an activity program for screen readers: its file name up to the first dot,
    // words split at inner capitals and "_" ("ListeningQuiz.exe": "Listening Quiz").
    static QString activityName(const QString& programFile);
    // "bSpanish" for the editions taught to Spanish speakers, "bEnglish" for the others.
    static QString pictureColumn(const QString& programCode);

    ActivityLauncher& launcher() { return *m_launcher; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pictures {
        QImage resting;
        QImage lit;
    };
    struct PicturesRead {
        QString cfgPath;
        QString column;
        std::optional<Pictures> pictures;
    };
    // Both pictures of a configuration database; throws when they cannot be read.
    static Pictures readPictures(const QString& cfgPath, const QString& column);
    // The pictures read ahead for this image, once; none when they were read for another.
    std::optional<Pictures> takeReadAhead(short imageIndex, const QString& cfgPath,
                                          const QString& column);
    void layOut(int count);
    int buttonIndex(QObject* object) const;

    FrmMain& m_window;
    std::unique_ptr<ActivityLauncher> m_launcher;
    std::unique_ptr<ReadAhead<std::vector<PicturesRead>>> m_reading;
    std::vector<PicturesRead> m_readAhead;
};

}  // namespace lrv
