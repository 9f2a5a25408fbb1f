/*
 * Opens an installed subject database, reads the program code in the first row of its properties
 * table, and turns every outcome into a result string, including engine and other errors.
 * Check_Subject runs the same check and drops the connection.
 */
#include "data/subject_check.h"

#include <exception>

#include "data/connection_string.h"
#include "data/db_error.h"
#include "data/recordset.h"

namespace lrv::data {

CheckedSubject Open_Checked_Subject(const std::string& installedDir, const std::string& fileName,
                                    const std::string& programCode) {
    CheckedSubject checked;
    try {
        Connection connection(Subject_Connection_String(installedDir + fileName));
        Recordset rs(connection, "SELECT * FROM tblProperties");
        rs.moveFirst();  // an empty table fails here
        const Field code = rs.field("tProgramCode");
        // A null code compares as "not different": such a subject is accepted.
        if (!code.isNull() && code.text() != programCode) {
            // The subject's own code follows the marker after a "*": for example, code "EN" gives
            // "WRONG_LANGUAGE*EN".
            checked.result = std::string(kWrongLanguage) + "*" + code.text();
            return checked;
        }
        rs.close();
        checked.result = kSubjectValid;
        // The connection moves into the result only on success. On any other path it is destroyed
        // here and never handed back.
        checked.connection = std::move(connection);
    } catch (const DbError& e) {
        checked.result = e.description();
    } catch (const std::exception& e) {
        checked.result = e.what();
    }
    return checked;
}

std::string Check_Subject(const std::string& installedDir, const std::string& fileName,
                          const std::string& programCode) {
    return Open_Checked_Subject(installedDir, fileName, programCode).result;
}

}  // namespace lrv::data
