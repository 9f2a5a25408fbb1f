#pragma once
// The common error box and the screen-size check.

#include <QString>

namespace lrv {

// Critical box titled "ERROR": caption 149, a blank line, "<procedure>: <description>".
// Without loaded captions the first line is left out.
void Show_Error_Report(const QString& procedureName, const QString& description);
// The text of that box.
QString errorReportText(const QString& procedureName, const QString& description);

// Asks whether to go on when the screen has fewer than 460,000 pixels; No ends the program.
void Check_Resolution();

}  // namespace lrv
