#pragma once
// Captions of the editor, and the new messages it needs.

#include <QString>

namespace lrv::editor {

// Caption n, or "" when the table does not have it: a short table must not break the window.
QString cap(int n);

// Messages of the editor's own.
namespace Msg {
inline constexpr int InvalidFolderName = 164;
inline constexpr int ConfirmDelete = 165;
inline constexpr int TemplateMissing = 166;
}  // namespace Msg

}  // namespace lrv::editor
