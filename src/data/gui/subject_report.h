#pragma once
// Tells the user why an installed subject cannot be used.

#include <QString>

namespace lrv {

// `subject` names the subject (callers pass its file name); `result` is what Check_Subject
// returned when it was not "VALID". A subject of another edition gets a warning; an unreadable
// one gets the error and the offer to open the subjects page of the web site.
void Report_Subject_Problem(const QString& subject, const QString& result);

}  // namespace lrv
