/*
 * Wraps the shared caption lookup so that a caption number out of range gives an empty string.
 */
#include "editor/editor_captions.h"

#include "app/shared_state.h"

namespace lrv::editor {

QString cap(int n) {
    try {
        return Captions(n);
    } catch (const CaptionRangeError&) {
        return QString();
    }
}

}  // namespace lrv::editor
