#pragma once
// The profile window: creates a student profile or changes the one selected in the login list.
// The login window opens it modally and chooses its mode by the caption of the OK button. It
// writes the profile to the user database and updates the login list in place.

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <array>
#include <exception>

#include "platform/toolkit/form.h"
#include "platform/toolkit/image_combo.h"
#include "platform/toolkit/image_list.h"
#include "platform/toolkit/picture_button.h"

namespace lrv {

class FrmNewUser : public SingleForm<FrmNewUser> {
    Q_OBJECT
public:
    FrmNewUser();

    // Controls, named as in the window design.
    QFrame* Shape1 = nullptr;
    QLabel* lblfirst = nullptr;
    QLineEdit* txtFirst = nullptr;
    QLabel* lblLast = nullptr;
    QLineEdit* txtLast = nullptr;
    QLabel* lblIcon = nullptr;
    ImageCombo* imageCombo1 = nullptr;
    QCheckBox* chkPassword = nullptr;
    QLabel* lblTypePass = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLabel* lblRetypePass = nullptr;
    QLineEdit* txtPassword2 = nullptr;
    std::array<PictureButton*, 2> btnEdit{};  // 0 OK, 1 Cancel
    ImageList ImageList1;

    // Handlers, also called by tests as a click would.
    void chkPassword_Click();
    void btnEdit_Click(int index);

protected:
    void Form_Load() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void wireEvents();
    // True when the OK button's caption marks editing.
    bool editMode() const;
    // Both return false when the profile could not be saved (the failure has been reported).
    bool saveNewProfile(const QString& first, const QString& last, const QString& password,
                        int face);
    bool saveEditedProfile(const QString& first, const QString& last, const QString& password,
                           int face);
    void reportSaveFailure(const QString& description);
    // A name taken on the server meanwhile gives caption 42; anything else the failure box.
    void reportSaveFailure(const std::exception& e);
};

}  // namespace lrv
