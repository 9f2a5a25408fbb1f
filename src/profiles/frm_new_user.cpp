/*
 * The profile window, used both to create a profile and to edit the one selected in the login
 * window. The login window fills the fields and sets button 0's caption before showing it, and
 * editMode tells the two uses apart by that caption. On OK, btnEdit_Click checks the names and
 * passwords, saves through userdb::current(), then writes the same change into the login window's
 * list instead of rereading the database, re-sorts it, resyncs the login password prompt and
 * unloads. Failures to save go through reportSaveFailure, which shows a name the server already
 * holds as the duplicate-name notice.
 */
#include "profiles/frm_new_user.h"

#include <QKeyEvent>
#include <QWindow>

#include "app/shared_state.h"
#include "data/db_error.h"
#include "platform/dialogs.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/twips.h"
#include "platform/window_dressing.h"
#include "profiles/frm_login.h"
#include "profiles/profile_common.h"
#include "profiles/user_store.h"
#include "userdb/server/classroom_server.h"
#include "userdb/user_database.h"

namespace lrv {

using profiles::cap;

namespace {

// A right-aligned caption in the left column, white on a transparent background so the black
// Shape1 strip shows through; only the top differs between these labels.
QLabel* rightLabel(QWidget* parent, const char* name, int top) {
    QLabel* label = named(new QLabel(parent), name);
    place(label, 135, top, 1800, 255);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(designFont(QStringLiteral("MS Sans Serif"), 9.75));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

// Every text box is 1665 × 390 twips, that is 111 × 26 pixels; maxLength caps how many characters
// can be typed.
QLineEdit* textBox(QWidget* parent, const char* name, int left, int top, int maxLength) {
    QLineEdit* box = named(new QLineEdit(parent), name);
    place(box, left, top, 1665, 390);
    box->setFont(designFont(QStringLiteral("Arial"), 12));
    box->setMaxLength(maxLength);
    return box;
}

// Both password boxes share the row at 2400 twips, take at most 15 characters and start hidden
// until chkPassword is ticked.
QLineEdit* passwordBox(QWidget* parent, const char* name, int left) {
    QLineEdit* box = textBox(parent, name, left, 2400, 15);
    box->setEchoMode(QLineEdit::Password);
    showPasswordsAsStars(*box);
    box->hide();
    return box;
}

// The captions above the password boxes, on the row at 2160 twips; they are shown and hidden
// together with the boxes.
QLabel* passwordLabel(QWidget* parent, const char* name, int left) {
    QLabel* label = named(new QLabel(parent), name);
    place(label, left, 2160, 1680, 255);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(designFont(QStringLiteral("MS Sans Serif"), 9.75));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->hide();
    return label;
}

}  // namespace

// buildControls must run first: wireEvents connects to the check box and buttons it creates.
FrmNewUser::FrmNewUser() {
    setObjectName(QStringLiteral("frmNewUser"));
    buildControls();
    wireEvents();
}

void FrmNewUser::buildControls() {
    // 6210 × 2940 twips is 414 × 196 pixels.
    setSizeTwips(6210, 2940);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setBackColor(*this, QColor(0x00, 0x00, 0x80));
    applyWindowDressing(*this);

    // Created first, so that it lies behind the labels.
    Shape1 = named(new QFrame(this), "Shape1");
    // At -120 twips (-8 pixels) its left edge lies outside the window, and at 4935 twips tall it
    // reaches below the window's 2940.
    place(Shape1, -120, 0, 2175, 4935);
    Shape1->setStyleSheet(QStringLiteral("background: black; border: none;"));

    lblfirst = rightLabel(this, "lblfirst", 240);
    txtFirst = textBox(this, "txtFirst", 2160, 240, 20);
    lblLast = rightLabel(this, "lblLast", 840);
    txtLast = textBox(this, "txtLast", 2160, 840, 20);
    lblIcon = rightLabel(this, "lblIcon", 1440);

    imageCombo1 = named(new ImageCombo(this), "imageCombo1");
    place(imageCombo1, 2160, 1440, 1335, 330);

    // It sits on the black strip, so its text is drawn white on black.
    chkPassword = named(new QCheckBox(this), "chkPassword");
    place(chkPassword, 360, 2160, 1575, 735);
    chkPassword->setFont(designFont(QStringLiteral("Arial"), 9));
    // The tick box is drawn here too: the window's own style would draw it black on black.
    chkPassword->setStyleSheet(QStringLiteral(
        "QCheckBox { color: white; background: black; }"
        "QCheckBox::indicator { width: 11px; height: 11px; background: white;"
        " border: 1px solid #9a9a9a; }"
        "QCheckBox::indicator:checked { background: #1f4aa8; border: 3px solid white;"
        " width: 7px; height: 7px; outline: 1px solid #9a9a9a; }"));

    lblTypePass = passwordLabel(this, "lblTypePass", 2160);
    txtPassword = passwordBox(this, "txtPassword", 2145);
    lblRetypePass = passwordLabel(this, "lblRetypePass", 4260);
    txtPassword2 = passwordBox(this, "txtPassword2", 4260);

    // Button 0 saves, its caption set by the login window for create or edit; button 1 cancels.
    // Both stand in the right column.
    const int buttonTops[] = {225, 825};
    for (int i = 0; i < 2; ++i) {
        btnEdit[i] = new PictureButton(this);
        btnEdit[i]->setObjectName(QStringLiteral("btnEdit_%1").arg(i));
        place(btnEdit[i], 4125, buttonTops[i], 1815, 320);
        btnEdit[i]->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, true));
        btnEdit[i]->setClickSound(true);
    }
}

void FrmNewUser::wireEvents() {
    // Toggled, not clicked: a tick set by code runs the handler as a click would.
    connect(chkPassword, &QCheckBox::toggled, this, [this] { chkPassword_Click(); });
    for (int i = 0; i < 2; ++i) {
        connect(btnEdit[i], &QPushButton::clicked, this, [this, i] { btnEdit_Click(i); });
    }
}

// Texts come from the caption table on each load; button 0 is not set here because the login
// window sets it. The icon list matches the login window's: keys 1 to 40 load icons 101 to 140,
// and the combo starts on icon 1.
void FrmNewUser::Form_Load() {
    setCaption(cap(30));
    lblfirst->setText(cap(31));
    lblLast->setText(cap(32));
    lblIcon->setText(cap(33));
    btnEdit[1]->setText(cap(9));
    chkPassword->setText(cap(35));
    lblTypePass->setText(cap(37));
    lblRetypePass->setText(cap(38));

    ImageList1 = ImageList(QSize(32, 32));
    for (int i = 1; i <= 40; ++i) {
        ImageList1.addFile(QStringLiteral(":/icons/%1.svg").arg(100 + i), i);
    }
    imageCombo1->setImageList(&ImageList1);
    for (int i = 1; i <= 40; ++i) {
        imageCombo1->addImageItem(i);
    }
    imageCombo1->select(1);
}

// Both boxes are emptied on every toggle, ticked or not, so unticking never leaves a password
// behind and ticking again starts with empty boxes.
void FrmNewUser::chkPassword_Click() {
    const bool ticked = chkPassword->isChecked();
    txtPassword->clear();
    txtPassword2->clear();
    txtPassword->setVisible(ticked);
    txtPassword2->setVisible(ticked);
    if (ticked) {
        txtPassword->setFocus();
    }
    lblTypePass->setVisible(ticked);
    lblRetypePass->setVisible(ticked);
}

// The mode is read back from button 0's caption: the login window writes caption 44 to edit and
// caption 8 to create. An empty caption 44 could match an unset button, so it counts as create.
bool FrmNewUser::editMode() const {
    const QString editCaption = cap(44);
    return !editCaption.isEmpty() && btnEdit[0]->text() == editCaption;
}

// Index 1 cancels. For OK, the first empty field in the order first name, last name, password,
// retyped password takes the focus and nothing is saved; names are trimmed, so a name of spaces
// only counts as empty.
void FrmNewUser::btnEdit_Click(int index) {
    if (index == 1) {
        Unload();
        return;
    }
    const QString first = txtFirst->text().trimmed();
    const QString last = txtLast->text().trimmed();
    if (first.isEmpty()) {
        txtFirst->setFocus();
        return;
    }
    if (last.isEmpty()) {
        txtLast->setFocus();
        return;
    }
    const bool usePassword = chkPassword->isChecked();
    if (usePassword) {
        if (txtPassword->text().trimmed().isEmpty()) {
            txtPassword->setFocus();
            return;
        }
        if (txtPassword2->text().trimmed().isEmpty()) {
            txtPassword2->setFocus();
            return;
        }
        // The boxes are compared as typed, before trimming; only the trimmed text is saved.
        if (txtPassword->text() != txtPassword2->text()) {
            profiles::showNotice(cap(36));
            return;
        }
    }
    // Unticking empties the boxes, so an unticked box always gives "".
    const QString password = txtPassword->text().trimmed();
    // A selected index of 0 or less falls back to icon 1.
    const int face = imageCombo1->selectedIndex() > 0 ? imageCombo1->selectedIndex() : 1;
    const bool saved = editMode() ? saveEditedProfile(first, last, password, face)
                                  : saveNewProfile(first, last, password, face);
    if (!saved) {
        return;
    }
    // With no login window there is no list to update; the save still stands and the window
    // unloads.
    if (FrmLogin* login = FrmLogin::peek()) {
        login->ListView1->setSorted(true);
        // The prompt follows the entry that stays selected, whatever this window did.
        login->syncPasswordPrompt();
    }
    Unload();
}

// The duplicate check runs only over the login list, comparing "first last" with
// profiles::sameName; without a login window it is skipped and the database alone decides. After
// addUser returns the new key the entry is added with sorting off, filled column by column, and
// btnEdit_Click sorts the list again.
bool FrmNewUser::saveNewProfile(const QString& first, const QString& last, const QString& password,
                                int face) {
    FrmLogin* login = FrmLogin::peek();
    ListView* list = login != nullptr ? login->ListView1 : nullptr;
    const QString name = first + QLatin1Char(' ') + last;
    for (int i = 1; list != nullptr && i <= list->count(); ++i) {
        const QString existing = list->subItem(i, FrmLogin::kFirstName) + QLatin1Char(' ') +
                                 list->subItem(i, FrmLogin::kLastName);
        if (profiles::sameName(existing, name)) {
            profiles::showNotice(cap(42));
            return false;
        }
    }
    long long id = 0;
    try {
        id = userdb::current().addUser(first, last, chkPassword->isChecked() ? password : QString(),
                                       face);
    } catch (const std::exception& e) {
        reportSaveFailure(e);
        return false;
    }
    if (list == nullptr) {
        return true;
    }
    list->setSorted(false);
    // Sorting is off, so the returned index n still addresses the new entry while its sub-items
    // are set.
    const int n = list->add(0, name, face, face);
    list->setSubItem(n, FrmLogin::kId, QString::number(id));
    list->setSubItem(n, FrmLogin::kFirstName, first);
    list->setSubItem(n, FrmLogin::kLastName, last);
    // listedPassword keeps an empty password empty and, when only the server knows passwords,
    // stores kAskServer so the login window still asks for one.
    list->setSubItem(n, FrmLogin::kPassword,
                     FrmLogin::listedPassword(chkPassword->isChecked() ? password : QString()));
    list->setSubItem(n, FrmLogin::kIcon, QString::number(face));
    // A count of 1 after adding means the list was empty, so the new entry is entry 1 and is drawn
    // bold.
    if (list->count() == 1) {
        // The very first profile is the administrator.
        profiles::showNotice(cap(43), 10);
        list->setBold(1, true);
    }
    return true;
}

// The key is read from the selected entry's kId column; a value that is not a number is thrown as
// a DbError so it is reported like any database failure. updateUser receives the password just
// typed in the login window alongside the new values.
bool FrmNewUser::saveEditedProfile(const QString& first, const QString& last,
                                   const QString& password, int face) {
    FrmLogin* login = FrmLogin::peek();
    if (login == nullptr || login->ListView1->selectedIndex() == 0) {
        reportSaveFailure(QStringLiteral("No profile is selected."));
        return false;
    }
    ListView* list = login->ListView1;
    const int selected = list->selectedIndex();
    bool isNumber = false;
    const long long id = list->subItem(selected, FrmLogin::kId).toLongLong(&isNumber);
    try {
        if (!isNumber) {
            throw data::DbError(data::errc::kMismatch, "The profile has no valid key.");
        }
        userdb::current().updateUser(id, login->txtPassword->text(), first, last, password, face);
    } catch (const std::exception& e) {
        reportSaveFailure(e);
        return false;
    }
    list->setText(selected, first + QLatin1Char(' ') + last);
    // Renaming may move the entry when the list is sorted; it stays the selected one.
    const int entry = list->selectedIndex();
    list->setIcon(entry, face);
    list->setSmallIcon(entry, face);
    list->setSubItem(entry, FrmLogin::kFirstName, first);
    list->setSubItem(entry, FrmLogin::kLastName, last);
    list->setSubItem(entry, FrmLogin::kPassword, FrmLogin::listedPassword(password));
    list->setSubItem(entry, FrmLogin::kIcon, QString::number(face));
    // txtPassword here is this window's box, empty when unticked. With a password the login prompt
    // is shown; without one it is cleared and hidden and the entry's password column is written
    // empty, so selecting it asks for nothing.
    if (!txtPassword->text().isEmpty()) {
        login->lblPassword->show();
        login->txtPassword->show();
    } else {
        login->txtPassword->clear();
        login->txtPassword->hide();
        login->lblPassword->hide();
        list->setSubItem(entry, FrmLogin::kPassword, QString());
    }
    return true;
}

// A server refusal for a duplicate name shows the same notice as the local duplicate check; any
// other failure becomes text through errorText.
void FrmNewUser::reportSaveFailure(const std::exception& e) {
    // Another machine took the same name a moment ago.
    const auto* server = dynamic_cast<const userdb::ServerError*>(&e);
    if (server != nullptr && server->kind() == userdb::ServerError::Kind::DuplicateName) {
        profiles::showNotice(cap(42));
        return;
    }
    reportSaveFailure(errorText(e));
}

// With caption 151 empty the common error report is used; otherwise a critical box titled ERROR
// leads with that caption and names the handler.
void FrmNewUser::reportSaveFailure(const QString& description) {
    const QString lead = cap(151);
    if (lead.isEmpty()) {
        Show_Error_Report(QStringLiteral("btnEdit_Click"), description);
        return;
    }
    MsgBox(lead + vbCrLf + vbCrLf + QStringLiteral("btnEdit_Click: ") + description, MsgButtons::OK,
           MsgIcon::Critical, QStringLiteral("ERROR"));
}

void FrmNewUser::keyPressEvent(QKeyEvent* event) {
    // A focused button takes Enter itself; from anywhere else Enter is OK, and Esc is Cancel.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            // click() emits the same clicked signal as a mouse click, so Enter runs every check
            // that OK runs.
            btnEdit[0]->click();
            return;
        case Qt::Key_Escape:
            event->accept();
            btnEdit[1]->click();
            return;
        default:
            Form::keyPressEvent(event);
    }
}

void FrmNewUser::showEvent(QShowEvent* event) {
    FrmLogin* owner = FrmLogin::peek();
    // Owned by the login window: kept above it and out of the taskbar.
    if (owner != nullptr && owner->windowHandle() != nullptr && windowHandle() != nullptr) {
        // windowHandle() is null until Qt creates the native window, hence both checks before
        // linking the two.
        windowHandle()->setTransientParent(owner->windowHandle());
    }
    // With no login window owner is null, and centreOnOwner gets nullptr.
    profiles::centreOnOwner(*this, owner);
    Form::showEvent(event);
}

}  // namespace lrv
