#pragma once
// Caption n for the phrase tools, or "" when the caption table does not reach it: a window or a
// report must not fail because a template lacks a row.

#include <QString>

#include "app/shared_state.h"

namespace lrv::phrases {

inline QString caption(int n) {
    try {
        return Captions(n);
    } catch (const std::exception&) {
        return QString();
    }
}

}  // namespace lrv::phrases
