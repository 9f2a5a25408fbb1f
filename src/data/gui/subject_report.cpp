/*
 * Shows the user why a subject failed its check, choosing the message from the first '*'-separated
 * part of the check's result. A wrong-language result gives only a warning naming the subject and
 * the product. Any other result shows its whole text and asks whether to open the subjects page.
 */
#include "data/gui/subject_report.h"

#include <exception>

#include "app/shared_state.h"
#include "data/subject_check.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/toolkit/toolkit.h"

namespace lrv {

void Report_Subject_Problem(const QString& subject, const QString& result) {
    try {
        // With no '*' in the result, the kind is the whole result.
        const QString kind = result.section(QLatin1Char('*'), 0, 0);
        if (kind == QLatin1String(data::kWrongLanguage)) {
            MsgBox(subject + Captions(5) + QLatin1Char(' ') + ProductTitle, MsgButtons::OK,
                   MsgIcon::Warning, Captions(103));
            return;
        }
        const QString text =
            result + vbCrLf + vbCrLf + subject + Captions(6) + vbCrLf + vbCrLf + Captions(135);
        if (MsgBox(text, MsgButtons::YesNo, MsgIcon::None, Captions(103)) == MsgAnswer::Yes) {
            modMain::Open_Web_Page(QStringLiteral("subjects.htm"));
        }
    } catch (const std::exception& e) {
        // Only missing captions can fail here; the user still learns what went wrong.
        Show_Error_Report(
            QStringLiteral("Report_Subject_Problem"),
            result + QStringLiteral(" (") + QString::fromUtf8(e.what()) + QLatin1Char(')'));
    }
}

}  // namespace lrv
