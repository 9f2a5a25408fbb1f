/*
 * Turns the node selected in the main window's subject tree into a phrase action. Both handlers
 * read the node's tag and pick its elements by position: subject file, number, phrase and two
 * translations. Hearing passes the file, number and phrase to hearPhrase. Editing fills the shared
 * FrmEdit form with the three texts, hands it the whole tag and the tree node, and shows it.
 */
#include "phrases/phrase_commands.h"

#include "app/frm_main.h"
#include "app/shared_state.h"
#include "catalogue/node_tag.h"
#include "phrases/caption_text.h"
#include "phrases/frm_edit.h"
#include "phrases/phrase_sound.h"
#include "platform/toolkit/toolkit.h"

namespace lrv::phrases {

namespace {
// Elements of a phrase tag.
constexpr int kFile = 0;
// Positions of the elements in a phrase tag; they are passed to tagElement.
constexpr int kNumber = 1;
constexpr int kPhrase = 2;
constexpr int kTranslation = 3;
constexpr int kTranslation2 = 4;
}  // namespace

void mnuListenToPhrase_Click(FrmMain& window) {
    const TreeView& tree = *window.TreeFolders;
    const int node = tree.selectedIndex();
    // Index 0 is treated as no node to act on, so nothing plays.
    if (node == 0 || tagElement(tree.tag(node), kFile) == kKindFolder) {
        return;
    }
    // Subjects hang under bold folders; phrases under subjects, which are not bold, or under
    // the bold set of phrases to review.
    const int parent = tree.parentOf(node);
    // A phrase's parent is either a subject, which is not bold, or the bold review set; any other
    // parent makes the node a subject or folder, and nothing plays.
    if (parent != 0 && (!tree.bold(parent) || tree.tag(parent) == kReviewTag)) {
        Listen_to_Phrase(window);
    }
}

void Listen_to_Phrase(FrmMain& window) {
    const TreeView& tree = *window.TreeFolders;
    const int node = tree.selectedIndex();
    // A tag equal to kTagIgnore marks a node that has no phrase to hear.
    if (node == 0 || tree.tag(node) == kTagIgnore) {
        return;
    }
    const QString tag = tree.tag(node);
    hearPhrase(tagElement(tag, kFile), tagElement(tag, kNumber), tagElement(tag, kPhrase));
}

void mnuEdit_Click(FrmMain& window) {
    if (!window.mnuOption->isEnabled()) {
        MsgBox(caption(113), MsgButtons::OK, MsgIcon::Warning);
        return;
    }
    TreeView& tree = *window.TreeFolders;
    const int node = tree.selectedIndex();
    bool isPhrase = false;
    // With no node the tag stays empty, so isPhrase stays false and the handler returns.
    const QString tag = node == 0 ? QString() : tree.tag(node);
    // Only the found flag is wanted here: a tag that yields no second translation is not a phrase
    // tag.
    tagElement(tag, kTranslation2, &isPhrase);
    const QString kind = tagElement(tag, kFile);
    if (!isPhrase || kind == kKindFolder || kind == kKindSubject) {
        return;
    }
    FrmEdit& form = FrmEdit::get();
    form.fill(tagElement(tag, kPhrase), tagElement(tag, kTranslation),
              tagElement(tag, kTranslation2));
    form.Tag = tag;
    // Gives the form the tree and the node its edit belongs to.
    form.setNode(&tree, node);
    form.Show(true);
}

}  // namespace lrv::phrases
