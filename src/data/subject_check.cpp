#include "data/subject_check.h"

#include <exception>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/db_error.h"
#include "data/recordset.h"

namespace lrv::data {

std::string Check_Subject(const std::string& installedDir, const std::string& fileName,
                          const std::string& programCode) {
    try {
        Connection connection(Subject_Connection_String(installedDir + fileName));
        Recordset rs(connection, "SELECT * FROM tblProperties");
        rs.moveFirst();  // an empty table fails here
        const Field code = rs.field("tProgramCode");
        // A null code compares as "not different": such a subject is accepted.
        if (!code.isNull() && code.text() != programCode) {
            return std::string(kWrongLanguage) + "*" + code.text();
        }
        rs.close();
        connection.close();
        return kSubjectValid;
    } catch (const DbError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace lrv::data
