#include "profiles/frm_login.h"

#include <QFileInfo>
#include <QKeyEvent>

#include "app/frm_main.h"
#include "app/shared_state.h"
#include "catalogue/review_phrases.h"
#include "data/db_error.h"
#include "legacy/gui/legacy_hooks.h"
#include "mainwindow/ticker.h"
#include "platform/services.h"
#include "platform/system_port.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/twips.h"
#include "platform/window_dressing.h"
#include "profiles/frm_new_user.h"
#include "profiles/profile_common.h"
#include "profiles/user_store.h"
#include "userdb/background_forwarder.h"
#include "userdb/server/classroom_server.h"
#include "userdb/user_database.h"

namespace lrv {

using profiles::cap;

namespace {

// Long enough for the main window to be drawn first.
constexpr int kPrepareClickMs = 300;

}  // namespace

FrmLogin::FrmLogin() {
    setObjectName(QStringLiteral("frmLogin"));
    buildControls();
    wireEvents();
}

void FrmLogin::buildControls() {
    setSizeTwips(7005, 3810);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setBackColor(*this, QColor(0x00, 0x00, 0x80));
    applyWindowDressing(*this);

    lblInstructions = named(new QLabel(this), "lblInstructions");
    place(lblInstructions, 150, 150, 6750, 375);
    lblInstructions->setFont(designFont(QStringLiteral("Arial"), 8.25, true));
    setPaletteColor(*lblInstructions, QPalette::WindowText, Qt::white);

    ListView1 = named(new ListView(this), "ListView1");
    place(ListView1, 210, 525, 4500, 2880);
    ListView1->addColumn(QStringLiteral("Icon and full name"), 4000);
    for (const char* title : {"pkid", "firstname", "Lastname", "Password", "IconNumber"}) {
        ListView1->addColumn(QLatin1String(title), 0);
    }
    ListView1->setIcons(&ImageList1);
    ListView1->setSmallIcons(&ImageList1);

    const int buttonTops[] = {525, 2400, 2925};
    for (int i = 0; i < 3; ++i) {
        btnLogin[i] = new PictureButton(this);
        btnLogin[i]->setObjectName(QStringLiteral("btnLogin_%1").arg(i));
        place(btnLogin[i], 4950, buttonTops[i], 1815, 320);
        btnLogin[i]->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, true));
        btnLogin[i]->setClickSound(true);
    }

    lblPassword = named(new QLabel(this), "lblPassword");
    place(lblPassword, 4950, 1125, 1830, 225);
    lblPassword->setFont(designFont(QStringLiteral("Arial"), 8.25, true));
    lblPassword->setAlignment(Qt::AlignCenter);
    setPaletteColor(*lblPassword, QPalette::WindowText, Qt::white);
    lblPassword->hide();

    txtPassword = named(new QLineEdit(this), "txtPassword");
    place(txtPassword, 4950, 1350, 1770, 360);
    txtPassword->setFont(designFont(QStringLiteral("Arial"), 15.75, true));
    txtPassword->setMaxLength(15);
    txtPassword->setEchoMode(QLineEdit::Password);
    showPasswordsAsStars(*txtPassword);
    txtPassword->hide();

    // Outside the window: it only carries the Enter key and takes the focus from the list.
    btnNull = named(new QPushButton(this), "btnNull");
    place(btnNull, 9000, 3600, 375, 375);
    btnNull->setDefault(true);
    // Never reached with Tab: the focus would vanish into it.
    btnNull->setFocusPolicy(Qt::NoFocus);
}

void FrmLogin::wireEvents() {
    for (int i = 0; i < 3; ++i) {
        connect(btnLogin[i], &QPushButton::clicked, this, [this, i] { btnLogin_Click(i); });
    }
    connect(btnNull, &QPushButton::clicked, this, [this] { btnNull_Click(); });
    ListView1->onClick = [this] { ListView1_Click(); };
    ListView1->onDblClick = [this] { ListView1_DblClick(); };
}

void FrmLogin::Form_Load() {
    try {
        LoginSucceeded = false;
        ImageList1 = ImageList(QSize(32, 32));
        for (int i = 1; i <= 40; ++i) {
            ImageList1.addFile(QStringLiteral(":/icons/%1.svg").arg(100 + i), i);
        }
        ListView1->setSmallIcons(&ImageList1);
        if (!Get_Users()) {
            return;
        }
        setCaption(cap(29) + QLatin1Char(' ') + ProductTitle);
        lblInstructions->setText(cap(26));
        // The list's heading; a template from before caption 205 keeps the design's English.
        ListView1->setColumnTitle(0, Captions.orDefault(205, ListView1->columnTitle(0)));
        lblPassword->setText(cap(37));
        btnLogin[0]->setText(cap(28));
        btnLogin[1]->setText(cap(27));
        btnLogin[2]->setText(cap(44));
        if (stepObserver) {
            stepObserver("ListView1_Click");
        }
        if (ListView1->count() > 0) {
            ListView1_Click();
        } else {
            lblPassword->hide();
            txtPassword->hide();
        }
    } catch (const std::exception& e) {
        QString text = QStringLiteral("FrmLogin_Load: ") + QString::fromUtf8(e.what());
        if (Captions.isSized() && Captions.upperBound() >= 149) {
            text = Captions(149) + vbCrLf + vbCrLf + text;
        }
        MsgBox(text, MsgButtons::OK, MsgIcon::Critical, Caption());
        EndProgram(0);
    }
}

bool FrmLogin::Get_Users() {
    const QString path = profiles::userDatabasePath();
    // Activities write their scores into this file in classroom mode too.
    const bool created = !QFileInfo::exists(path);
    if (created) {
        try {
            profiles::createUserDatabase(path);
        } catch (const std::exception& e) {
            MsgBox(errorText(e) + vbCrLf + vbCrLf + cap(88) + vbCrLf + path);
            EndProgram(0);
            return false;
        }
    }
    // Each login asks the setting again: a server missed at the last one may be back.
    userdb::resetCurrent();
    if (!userdb::current().passwordsKnown()) {
        if (Get_Server_Users()) {
            return true;
        }
        // The student studies with this machine's own profiles; their scores wait here.
        userdb::useLocalDatabase();
    }
    if (created) {
        return true;
    }
    // A conversion that failed for a passing cause was reported and left the file as it is:
    // the program ends without touching it, so that the next start tries again. A file whose
    // content can never be converted was reported and set aside: a new database takes its
    // name. Only a file its reader cannot read goes on to be kept aside as unreadable below.
    switch (convertLegacyFile(path, data::DatabaseKind::User, QStringLiteral("Get_Users"))) {
        case LegacyOutcome::Later:
            EndProgram(0);
            return false;
        case LegacyOutcome::Content:
            try {
                profiles::createUserDatabase(path);
            } catch (const std::exception& e) {
                MsgBox(errorText(e) + vbCrLf + vbCrLf + cap(88) + vbCrLf + path);
                EndProgram(0);
                return false;
            }
            break;
        case LegacyOutcome::Usable:
        case LegacyOutcome::Unreadable:
            break;
    }
    std::vector<profiles::UserProfile> users;
    try {
        users = userdb::current().readUsers();
    } catch (const data::DbError& e) {
        QString text = cap(40) + QStringLiteral(" Error#001 ") +
                       QString::fromStdString(e.description()) + vbCrLf + vbCrLf + ProductTitle +
                       QLatin1Char(' ') + cap(41);
        // A file this account may not read says so and stays where it is: its owner can still
        // use it, and the fix is a change of permissions, not a fresh database.
        if (profiles::readPermissionDenied(path)) {
            text += vbCrLf + vbCrLf + cap(153) + vbCrLf + path;
        } else if (profiles::isUnusableDatabase(e.code())) {
            // An unusable file is kept, not deleted: the profiles and scores in it may still be
            // rescued. Moving it away lets the next start create a working one.
            const QString kept = profiles::keepAside(path);
            if (!kept.isEmpty()) {
                text += vbCrLf + vbCrLf + cap(150) + vbCrLf + kept;
            }
        }
        MsgBox(text);
        EndProgram(0);
        return false;
    }
    fillList(users);
    return true;
}

bool FrmLogin::Get_Server_Users() {
    for (;;) {
        try {
            fillList(userdb::current().readUsers());
            return true;
        } catch (const std::exception& e) {
            if (MsgBox(serverFailureText(QString::fromUtf8(e.what())) + vbCrLf + vbCrLf + cap(190),
                       MsgButtons::YesNo, MsgIcon::Warning, Caption()) != MsgAnswer::Yes) {
                return false;
            }
        }
    }
}

QString FrmLogin::serverFailureText(const QString& cause) {
    return cap(189) + vbCrLf + userdb::current().where() + vbCrLf + vbCrLf + cap(191) + vbCrLf +
           cause;
}

void FrmLogin::fillList(const std::vector<profiles::UserProfile>& users) {
    ListView1->clearEntries();
    // In the file the first profile; on a server only the one its owner named (none yet: no
    // one is drawn bold, and no one gets the administrator's buttons).
    const std::optional<long long> administrator = userdb::current().administratorOf(users);
    int n = 0;
    for (const profiles::UserProfile& u : users) {
        ++n;
        ListView1->add(n, u.firstName + QLatin1Char(' ') + u.lastName, u.icon, u.icon);
        ListView1->setBold(n, administrator && u.id == *administrator);
        ListView1->setSubItem(n, kId, QString::number(u.id));
        ListView1->setSubItem(n, kFirstName, u.firstName);
        ListView1->setSubItem(n, kLastName, u.lastName);
        // Passwords checked on the server are unknown here: every profile asks for one, and
        // one without a password takes an empty box.
        ListView1->setSubItem(n, kPassword,
                              userdb::current().passwordsKnown() ? u.password : kAskServer);
        ListView1->setSubItem(n, kIcon, QString::number(u.icon));
    }
    ListView1->setSorted(true);
}

QString FrmLogin::listedPassword(const QString& password) {
    if (password.isEmpty() || userdb::current().passwordsKnown()) {
        return password;
    }
    return kAskServer;
}

void FrmLogin::ListView1_Click() {
    txtPassword->clear();
    if (ListView1->count() == 0) {
        return;
    }
    const int selected = ListView1->selectedIndex();
    if (!ListView1->subItem(selected, kPassword).isEmpty()) {
        lblPassword->show();
        txtPassword->show();
        txtPassword->setFocus();
    } else {
        lblPassword->hide();
        txtPassword->hide();
        // The focus stays where the student can see it; Enter from the list reaches btnNull.
        ListView1->setFocus();
    }
}

void FrmLogin::syncPasswordPrompt() {
    const int selected = ListView1->selectedIndex();
    // The focus goes where the student goes on: the password of the selected profile, else the
    // list (not the button that opened the profile window, where typing goes nowhere).
    if (selected != 0 && !ListView1->subItem(selected, kPassword).isEmpty()) {
        lblPassword->show();
        txtPassword->show();
        txtPassword->setFocus();
    } else {
        txtPassword->clear();
        lblPassword->hide();
        txtPassword->hide();
        ListView1->setFocus();
    }
}

void FrmLogin::ListView1_DblClick() {
    btnLogin_Click(0);
}

void FrmLogin::btnNull_Click() {
    if (ListView1->count() > 0) {
        btnLogin_Click(0);
    }
}

FrmLogin::Check FrmLogin::passwordCheck() {
    const int selected = ListView1->selectedIndex();
    try {
        return userdb::current().passwordMatches(ListView1->subItem(selected, kId).toLongLong(),
                                                 ListView1->subItem(selected, kPassword),
                                                 txtPassword->text())
                   ? Check::Right
                   : Check::Wrong;
    } catch (const std::exception& e) {
        // Too many wrong passwords: the server is there, and its own words say how long to wait.
        const auto* server = dynamic_cast<const userdb::ServerError*>(&e);
        const bool refused =
            server != nullptr && server->kind() == userdb::ServerError::Kind::NotAllowed;
        MsgBox(refused ? cap(39) + vbCrLf + vbCrLf + QString::fromUtf8(e.what())
                       : serverFailureText(QString::fromUtf8(e.what())),
               MsgButtons::OK, MsgIcon::Warning, Caption());
        return Check::Failed;
    }
}

bool FrmLogin::passwordAccepted() {
    switch (passwordCheck()) {
        case Check::Right:
            return true;
        case Check::Wrong:
            profiles::showNotice(cap(39));
            break;
        case Check::Failed:
            break;
    }
    if (!txtPassword->isHidden()) {
        txtPassword->setFocus();
    }
    return false;
}

void FrmLogin::btnLogin_Click(int index) {
    switch (index) {
        case 0:
            if (ListView1->count() == 0 || ListView1->selectedIndex() == 0) {
                return;
            }
            if (!passwordAccepted()) {
                return;
            }
            logIn();
            break;
        case 1:
            newProfile();
            break;
        case 2:
            editProfile();
            break;
        default:
            break;
    }
}

void FrmLogin::logIn() {
    LoginSucceeded = true;
    userdb::setSessionPassword(txtPassword->text());
    userdb::startForwarding();
    const int selected = ListView1->selectedIndex();
    CurrentUser = ListView1->text(selected);
    if (FrmMain* main = FrmMain::peek()) {
        const bool administrator = ListView1->bold(selected);
        main->btnAdmin->setEnabled(administrator);
        main->mnuOption->setEnabled(administrator);
        main->mnuEdit->setText(cap(111));
        main->mnuListenToPhrase->setText(cap(112));
        main->lblMsg->setText(cap(62) + QLatin1Char(' ') + ProductTitle + QLatin1Char(' ') +
                              CurrentUser);
        QFont font = main->lblMsg->font();
        font.setPointSizeF(12);
        main->lblMsg->setFont(font);
        main->setCaption(ProductTitle + QStringLiteral(" ") + QStringLiteral(" [") + CurrentUser +
                         QStringLiteral("]"));
        main->review().showForStudent();
        main->Show();
        main->ticker().Start_Ticker();  // after a change of user it goes on from where it stood
        // The buttons click: the sound device opens once the window is drawn, not at a click.
        modMain::Prepare_Wave_Resource(QStringLiteral("click"), kPrepareClickMs);
    }
    Unload();
}

void FrmLogin::newProfile() {
    FrmNewUser& profile = FrmNewUser::get();
    profile.btnEdit[0]->setText(cap(8));
    profile.Show(true);
}

void FrmLogin::editProfile() {
    if (ListView1->count() == 0 || ListView1->selectedIndex() == 0) {
        return;
    }
    if (!passwordAccepted()) {
        return;
    }
    const int selected = ListView1->selectedIndex();
    FrmNewUser& profile = FrmNewUser::get();
    profile.btnEdit[0]->setText(cap(44));
    profile.setCaption(cap(45));
    profile.txtFirst->setText(ListView1->subItem(selected, kFirstName));
    profile.txtLast->setText(ListView1->subItem(selected, kLastName));
    profile.imageCombo1->select(ListView1->subItem(selected, kIcon).toInt());
    // A password checked on the server is the one just typed (letter case aside).
    const QString password = userdb::current().passwordsKnown()
                                 ? ListView1->subItem(selected, kPassword)
                                 : txtPassword->text();
    if (!password.isEmpty()) {
        profile.chkPassword->setChecked(true);
        profile.txtPassword->setText(password);
        profile.txtPassword2->setText(password);
    }
    profile.Show(true);
}

void FrmLogin::Form_Unload(bool& cancel) {
    (void)cancel;
    if (!LoginSucceeded) {
        endWithoutLogin();
    }
}

void FrmLogin::endWithoutLogin() {
    if (FrmMain* main = FrmMain::peek()) {
        main->Unload();
    } else {
        EndProgram(0);
    }
}

void FrmLogin::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        LoginSucceeded = false;
    }
    Form::changeEvent(event);
}

void FrmLogin::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A focused picture button takes the Enter key itself; anywhere else it presses btnNull.
        event->accept();
        btnNull->click();
        return;
    }
    Form::keyPressEvent(event);
}

void FrmLogin::showEvent(QShowEvent* event) {
    profiles::centreOnOwner(*this, nullptr);
    Form::showEvent(event);
}

}  // namespace lrv
