#pragma once
// Hearing a phrase from the editor: the recording of phrase `number` of installed subject `file`,
// with the phrase shown in the notice meanwhile. One small function, so that the editor can take
// the phrase tools' own path when there is one.

#include <QString>

namespace lrv::editor {

// Nothing happens when the subject file is missing; other failures get the common error box.
void playPhraseSound(const QString& file, const QString& number, const QString& phrase);

// The temporary file the recording is written to.
QString phraseSoundPath();

}  // namespace lrv::editor
