#pragma once
// The window that corrects the texts of a phrase of an installed subject: the phrase, its
// translation and its second translation. Opened modally by mnuEdit_Click on the selected tree
// node; OK writes the boxes that are not empty to the subject and updates the node at once,
// Cancel (or the close box) changes nothing. A save that fails is reported and the window stays
// open with what was typed.

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "platform/toolkit/form.h"
#include "platform/toolkit/picture_button.h"

namespace lrv {

class TreeView;

class FrmEdit : public SingleForm<FrmEdit> {
    Q_OBJECT
public:
    FrmEdit();

    // Letters a box takes; a longer text from the subject is kept whole.
    static constexpr int kMaxLetters = 65;

    // Controls, named as in the window design.
    QLabel* lblWarning = nullptr;
    QLabel* lblPhrase = nullptr;
    QLineEdit* txtPhrase = nullptr;
    QLabel* lblTranslation = nullptr;
    QLineEdit* txtTranslation = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtTranslation2 = nullptr;
    PictureButton* btnCancel = nullptr;
    PictureButton* btnOK = nullptr;

    // Fills the three boxes (texts longer than the limit are kept whole).
    void fill(const QString& phrase, const QString& translation, const QString& translation2);
    // The tree node that OK updates; the window's Tag holds that node's tag.
    void setNode(TreeView* tree, int node);

    // Handlers, also called by tests as a click would.
    void btnOK_Click();
    void btnCancel_Click();

protected:
    void Form_Load() override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    QLineEdit* textBox(const char* name, int top);

    QPointer<TreeView> m_tree;
    int m_node = 0;
};

}  // namespace lrv
