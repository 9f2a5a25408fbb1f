#pragma once
// Shared pieces of the platform tests: a fixture with a few captions loaded.

#include <QString>

#include "app/shared_state.h"
#include "support/app_fixture.h"

namespace lrv::test {

class PlatformFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ProductTitle = QStringLiteral("Lorvanta German");
    }

    // Loads the captions the services and dialogs read.
    static void loadCaptions() {
        Captions.redim(150);
        Captions.set(1, QStringLiteral("Do you want to continue?"));
        Captions.set(10, QStringLiteral("Subjects"));
        Captions.set(11, QStringLiteral("Virtual Subjects"));
        Captions.set(16, QStringLiteral("Your screen is too small."));
        Captions.set(94, QStringLiteral("http://www.lorvanta.example/"));
        Captions.set(95, QStringLiteral("offline.htm"));
        Captions.set(149, QStringLiteral("An error occurred."));
    }
};

}  // namespace lrv::test
