#pragma once
// The phrase commands of the main window's subject tree: hearing the selected phrase (pop-up
// entry mnuListenToPhrase and the tree's double click) and editing its texts (pop-up entry
// mnuEdit, which opens frmEdit).

namespace lrv {
class FrmMain;
}

namespace lrv::phrases {

// Hears the selected node when it is a phrase: not a folder, and its parent is not a bold
// (folder) node, so subjects and folders play nothing.
void mnuListenToPhrase_Click(FrmMain& window);
// Plays the phrase of the selected node (phrase_sound.h: hearPhrase with the tag's subject file,
// number and phrase).
void Listen_to_Phrase(FrmMain& window);
// Opens frmEdit modally on the selected phrase. While mnuOption is disabled (anyone but the
// administrator) it shows caption 113 instead.
void mnuEdit_Click(FrmMain& window);

}  // namespace lrv::phrases
