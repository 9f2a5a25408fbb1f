#pragma once
// The login window: the list of student profiles.

#include "platform/toolkit/form.h"

namespace lrv {

class FrmLogin : public SingleForm<FrmLogin> {
    Q_OBJECT
public:
    FrmLogin();

    bool LoginSucceeded = false;

protected:
    void Form_Load() override;
};

}  // namespace lrv
