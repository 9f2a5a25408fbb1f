#pragma once
// The caption table of the template database: one text column per learner language, the caption
// number of a row being its position in stored order (from 1).

#include <string>
#include <vector>

namespace lrv::data {

// The texts of column `language` of tblCaptions in the template database at `templatePath`, in
// stored order; element i holds caption i + 1. A null field reads as "". Empty for an empty
// table. Throws DbError when the database cannot be opened or the column is missing.
std::vector<std::string> readCaptionColumn(const std::string& templatePath,
                                           const std::string& language);

}  // namespace lrv::data
