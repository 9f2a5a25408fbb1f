#pragma once
// The login window: the list of student profiles. A student picks a profile, types its password
// when it has one and logs in; new profiles are created and the selected one edited from here.
// Closing the window without a login ends the program.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <functional>
#include <vector>

#include "profiles/user_store.h"

#include "platform/toolkit/form.h"
#include "platform/toolkit/image_list.h"
#include "platform/toolkit/list_view.h"
#include "platform/toolkit/picture_button.h"

namespace lrv {

class FrmLogin : public SingleForm<FrmLogin> {
    Q_OBJECT
public:
    FrmLogin();

    // True from a successful login until the window unloads; decides whether unloading ends the
    // program.
    bool LoginSucceeded = false;

    // Controls, named as in the window design.
    QLabel* lblInstructions = nullptr;
    ListView* ListView1 = nullptr;
    std::array<PictureButton*, 3> btnLogin{};  // 0 log in, 1 new profile, 2 edit profile
    QLabel* lblPassword = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* btnNull = nullptr;  // the default button, outside the visible area
    ImageList ImageList1;

    // Column numbers of the list's working store (sub-items).
    enum SubItem { kId = 1, kFirstName = 2, kLastName = 3, kPassword = 4, kIcon = 5 };

    // Handlers, also called by tests as a click would.
    void btnLogin_Click(int index);
    void ListView1_Click();
    void ListView1_DblClick();
    void btnNull_Click();

    // Shows the password prompt when the selected entry has a password, else hides and empties
    // it. The profile window calls it after a change of the list.
    void syncPasswordPrompt();

    // What the list holds as the password of a profile whose password only the server knows.
    static inline const QString kAskServer = QStringLiteral("*");
    // The list's password entry for a profile saved with `password`.
    static QString listedPassword(const QString& password);

    // Called with the name of each step of loading, for tests (may throw, as a failing step).
    static inline std::function<void(const char*)> stepObserver;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void wireEvents();
    // False when the program must end (the message has been shown).
    bool Get_Users();
    // The profiles of the classroom server; false when the student chose this machine's own.
    bool Get_Server_Users();
    static QString serverFailureText(const QString& cause);
    void fillList(const std::vector<profiles::UserProfile>& users);
    enum class Check { Right, Wrong, Failed };
    Check passwordCheck();
    // Checks and says what is wrong (the message shown); true when the password is right.
    bool passwordAccepted();
    void logIn();
    void newProfile();
    void editProfile();
    void endWithoutLogin();
};

}  // namespace lrv
