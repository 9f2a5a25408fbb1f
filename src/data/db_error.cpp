/*
 * Builds a DbError whose what() and description() both give the user-facing text.
 */
#include "data/db_error.h"

#include <utility>

namespace lrv::data {

DbError::DbError(int code, std::string description)
    : std::runtime_error(description), m_code(code), m_description(std::move(description)) {}

}  // namespace lrv::data
