/*
 * Reads one language column of tblCaptions in stored order into a vector.
 */
#include "data/captions.h"

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"

namespace lrv::data {

std::vector<std::string> readCaptionColumn(const std::string& templatePath,
                                           const std::string& language) {
    Connection connection(makeConnectionString(templatePath, kTemplatePassword));
    // The language name becomes the column name in the query text.
    Recordset rs(connection, "Select " + language + " from tblCaptions");
    if (rs.eof()) {
        return {};  // no captions at all: the caller tells what that means
    }
    // The cursor goes to the last row and back before reading, and recordCount is taken in between
    // to size the vector.
    rs.moveLast();
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(rs.recordCount()));
    rs.moveFirst();
    while (!rs.eof()) {
        texts.push_back(rs.field(0).text());
        rs.moveNext();
    }
    rs.close();
    connection.close();
    return texts;
}

}  // namespace lrv::data
