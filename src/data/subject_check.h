#pragma once
// Whether an installed subject database belongs to this edition of the course.

#include <optional>
#include <string>

#include "data/connection.h"

namespace lrv::data {

inline constexpr const char* kSubjectValid = "VALID";
inline constexpr const char* kWrongLanguage = "WRONG_LANGUAGE";

// Looks at tProgramCode of the first row of tblProperties in `installedDir` + `fileName`
// (`installedDir` ends with "/"). Returns "VALID" when it equals `programCode` exactly or is
// null; "WRONG_LANGUAGE*" + the code when it differs; otherwise the description of the error
// that occurred (missing file, other password, no database, missing table or column, empty
// table). Never throws.
std::string Check_Subject(const std::string& installedDir, const std::string& fileName,
                          const std::string& programCode);

// The same check, for a caller that reads the subject next: the connection it made is handed
// back open when the result is "VALID", so that the file is not opened a second time.
struct CheckedSubject {
    std::string result;
    std::optional<Connection> connection;  // open only when result is "VALID"
};
CheckedSubject Open_Checked_Subject(const std::string& installedDir, const std::string& fileName,
                                    const std::string& programCode);

}  // namespace lrv::data
