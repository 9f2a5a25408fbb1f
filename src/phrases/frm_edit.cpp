/*
 * Builds and runs the dialog that corrects a phrase of an installed subject. Its Tag holds the
 * tree node's tag, whose element 0 is the subject file and element 1 the phrase number. fill puts
 * the current texts into three letter-limited boxes, and setNode names the node to update. On OK,
 * the trimmed boxes that are not empty are written to the phrase's row and the row is read back.
 * The node's text and tag are then rebuilt from what the row holds before the window unloads; any
 * failure is reported and leaves the window open.
 */
#include "phrases/frm_edit.h"

#include <QWindow>
#include <stdexcept>
#include <string>

#include "app/frm_main.h"
#include "app/shared_state.h"
#include "catalogue/node_tag.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "phrases/caption_text.h"
#include "phrases/letter_limit.h"
#include "platform/dialogs.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/twips.h"
#include "platform/window_dressing.h"

namespace lrv {

namespace {

// Layout in twips: labels in a column on the left, text boxes to their right.
constexpr int kLabelLeft = 120;
constexpr int kLabelWidth = 1500;
constexpr int kBoxLeft = 1680;
constexpr int kBoxWidth = 3450;

struct PhraseTexts {
    QString phrase;
    QString translation;
    QString translation2;
};

QString columnText(const data::Recordset& rs, const char* column) {
    return QString::fromStdString(rs.field(column).text());
}

// Writes the texts that are not empty to phrase `number` of installed subject `file` (an empty
// text never empties its column) and returns what the row holds afterwards. Throws
// std::exception with a text for the user.
PhraseTexts savePhraseTexts(const QString& file, long long number, const PhraseTexts& typed) {
    // Opens the subject's own database, found by its file name in the installed subjects
    // directory.
    data::Connection connection(
        data::Subject_Connection_String((InstalledSubjectsDir + file).toStdString()));
    data::Recordset rs(connection,
                       "SELECT * FROM tblPhrases where pkPhraseNo =" + std::to_string(number));
    // No row with that number: the user sees caption 163 as the exception's text.
    if (rs.eof()) {
        throw std::runtime_error(phrases::caption(163).toStdString());
    }
    const std::pair<const char*, const QString*> boxes[] = {{"tPhrase", &typed.phrase},
                                                            {"tTranslation", &typed.translation},
                                                            {"tTranslation2", &typed.translation2}};
    for (const auto& [column, text] : boxes) {
        // An empty box leaves its column as it was rather than clearing it.
        if (!text->isEmpty()) {
            rs.setText(column, text->toStdString());
        }
    }
    // The row is read back after the update, so the caller gets all three columns, including those
    // whose box was empty.
    rs.update();
    PhraseTexts held{columnText(rs, "tPhrase"), columnText(rs, "tTranslation"),
                     columnText(rs, "tTranslation2")};
    rs.close();
    connection.close();
    return held;
}

// Labels with white text on the navy window, each taking its text as plain text.
QLabel* whiteLabel(QWidget* parent, const char* name) {
    QLabel* label = named(new QLabel(parent), name);
    label->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent; }"));
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

FrmEdit::FrmEdit() {
    setObjectName(QStringLiteral("frmEdit"));
    buildControls();
}

void FrmEdit::buildControls() {
    // A fixed dialog of 5250 by 3420 twips on a navy background.
    setSizeTwips(5250, 3420);
    // A fixed dialog: title bar with the close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setBackColor(*this, QColor(0x00, 0x00, 0x80));
    applyWindowDressing(*this);

    lblWarning = whiteLabel(this, "lblWarning");
    place(lblWarning, kLabelLeft, 120, 5010, 600);
    lblWarning->setWordWrap(true);
    QFont bold = lblWarning->font();
    bold.setBold(true);
    lblWarning->setFont(bold);

    lblPhrase = whiteLabel(this, "lblPhrase");
    place(lblPhrase, kLabelLeft, 840, kLabelWidth, 285);
    txtPhrase = textBox("txtPhrase", 800);
    txtPhrase->setStyleSheet(QStringLiteral("QLineEdit { background: #e0e0e0; color: black; }"));
    lblTranslation = whiteLabel(this, "lblTranslation");
    place(lblTranslation, kLabelLeft, 1320, kLabelWidth, 285);
    txtTranslation = textBox("txtTranslation", 1280);
    Label1 = whiteLabel(this, "Label1");
    place(Label1, kLabelLeft, 1800, kLabelWidth, 285);
    txtTranslation2 = textBox("txtTranslation2", 1760);

    btnCancel = named(new PictureButton(this), "btnCancel");
    place(btnCancel, 840, 2640, 1680, 320);
    btnOK = named(new PictureButton(this), "btnOK");
    place(btnOK, 2760, 2640, 1680, 320);
    btnOK->setDefault(true);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
}

// Each box gets its own LetterLimit of 65 letters as a child, which fill later finds with
// findChild.
QLineEdit* FrmEdit::textBox(const char* name, int top) {
    QLineEdit* box = named(new QLineEdit(this), name);
    place(box, kBoxLeft, top, kBoxWidth, 330);
    box->setValidator(new phrases::LetterLimit(kMaxLetters, box));
    return box;
}

void FrmEdit::Form_Load() {
    setCaption(phrases::caption(111));
    lblWarning->setText(phrases::caption(108));
    lblPhrase->setText(phrases::caption(109));
    lblTranslation->setText(phrases::caption(110));
    // Label1 keeps a fixed English text; the other texts come from the caption table and are empty
    // when it lacks a row.
    Label1->setText(QStringLiteral("Translation"));
    btnCancel->setText(phrases::caption(9));
    btnOK->setText(phrases::caption(8));
}

void FrmEdit::fill(const QString& phrase, const QString& translation, const QString& translation2) {
    const std::pair<QLineEdit*, const QString*> boxes[] = {
        {txtPhrase, &phrase}, {txtTranslation, &translation}, {txtTranslation2, &translation2}};
    for (const auto& [box, text] : boxes) {
        // Going through the box's LetterLimit raises its limit to fit a longer stored text, so
        // none of it is cut; this needs the validator created in textBox.
        box->findChild<phrases::LetterLimit*>()->setText(*box, *text);
    }
}

void FrmEdit::setNode(TreeView* tree, int node) {
    // m_tree is a QPointer: if the tree is destroyed before OK, it reads as null and no node is
    // updated.
    m_tree = tree;
    m_node = node;
}

void FrmEdit::btnOK_Click() {
    const QString file = tagElement(Tag, 0);
    const PhraseTexts typed{txtPhrase->text().trimmed(), txtTranslation->text().trimmed(),
                            txtTranslation2->text().trimmed()};
    bool isNumber = false;
    // A phrase number that does not parse gets the same message as a missing row, thrown below
    // inside the try so it is reported the same way.
    const long long number = tagElement(Tag, 1).trimmed().toLongLong(&isNumber);
    PhraseTexts held;
    try {
        if (!isNumber) {
            throw std::runtime_error(phrases::caption(163).toStdString());
        }
        held = savePhraseTexts(file, number, typed);
    } catch (const std::exception& e) {
        // The window stays open with what was typed, so the user can try again or cancel.
        Show_Error_Report(QStringLiteral("btnOK_Click"), errorText(e));
        return;
    }
    // The node shows what the subject holds now: a box left empty kept its column.
    if (m_tree && m_tree->isValid(m_node)) {
        m_tree->setText(m_node, held.translation);
        m_tree->setTag(m_node, makeTag({file, QString::number(number), held.phrase,
                                        held.translation, held.translation2}));
    }
    Unload();
}

void FrmEdit::btnCancel_Click() {
    Unload();
}

void FrmEdit::showEvent(QShowEvent* event) {
    // Owned by the main window: kept above it, out of the taskbar, centred on it.
    if (FrmMain* owner = FrmMain::peek(); owner != nullptr && owner->isVisible()) {
        if (owner->windowHandle() != nullptr && windowHandle() != nullptr) {
            windowHandle()->setTransientParent(owner->windowHandle());
        }
        // Centres on the owner: with the owner's frame centred at (600, 400) and this window 350
        // by 228 pixels, rect().center() is (174, 113), so the window moves to (426, 287).
        move(owner->frameGeometry().center() - rect().center());
    }
    Form::showEvent(event);
}

}  // namespace lrv
