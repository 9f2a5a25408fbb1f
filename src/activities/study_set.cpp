#include "activities/study_set.h"

#include <QCoreApplication>
#include <QFile>

#include "app/shared_state.h"
#include "platform/services.h"

namespace lrv::modMain {

namespace {
QString handleText() {
    return QString::number(QCoreApplication::applicationPid());
}
}  // namespace

QString studySetFilePath() {
    return Get_Temp_Path() + QStringLiteral("~lrv") + handleText() + QStringLiteral(".txt");
}

QString studySoundFilePath(int slot) {
    return Get_Temp_Path() + QStringLiteral("~lrv") + handleText() + QString::number(slot) +
           QStringLiteral(".wav");
}

void Delete_Study_Files() {
    for (int n = 1; n <= StudyCount; ++n) {
        QFile::remove(studySoundFilePath(n));
    }
    QFile::remove(studySetFilePath());
}

}  // namespace lrv::modMain
