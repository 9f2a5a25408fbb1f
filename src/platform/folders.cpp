#include "platform/folders.h"

#include "app/shared_state.h"
#include "platform/services.h"

namespace lrv {

void Set_Paths(QString& activitiesDir) {
    const QString programDir = modMain::Get_Program_Dir();
    AppDataDir = programDir;
    InstalledSubjectsDir = programDir + Captions(10) + QLatin1Char('/');
    VirtualSubjectsDir = AppDataDir + Captions(11) + QLatin1Char('/');
    activitiesDir = programDir + QStringLiteral("Activities/");
}

}  // namespace lrv
