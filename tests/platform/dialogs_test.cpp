// The message window, the common error box, the screen check and the shared window look.

#include <gtest/gtest.h>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/frm_splash.h"
#include "platform/dialogs.h"
#include "platform/frm_msgbox.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/twips.h"
#include "platform/window_dressing.h"
#include "platform_fixture.h"

namespace lrv::test {
namespace {

using Dialogs = PlatformFixture;

// Sizes are given in twips and turned into pixels by px, so the checks hold at any screen density.
TEST_F(Dialogs, MessageWindowStartsFromItsDesign) {
    FrmMsgBox& box = FrmMsgBox::get();
    EXPECT_EQ(box.objectName(), QStringLiteral("frmMsgBox"));
    EXPECT_EQ(box.size(), QSize(px(5790), px(3195)));
    EXPECT_TRUE(box.Caption().isEmpty());
    // An empty platform title would show the program's name in the title bar.
    EXPECT_FALSE(box.windowTitle().isEmpty());
    EXPECT_EQ(box.lblMsg->textFormat(), Qt::PlainText);
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(box.lblMsg->objectName(), QStringLiteral("lblMsg"));
    EXPECT_EQ(box.lblMsg->geometry(), QRect(px(360), px(240), px(5055), px(2355)));
    EXPECT_DOUBLE_EQ(box.lblMsg->font().pointSizeF(), 9.75);
    EXPECT_EQ(box.btnOK->objectName(), QStringLiteral("btnOK"));
    EXPECT_EQ(box.btnOK->text(), QStringLiteral("OK"));
    EXPECT_EQ(box.btnOK->geometry(), QRect(px(1920), px(2640), px(1890), px(320)));

    // A caller changes it; after unloading, the next use is back at the design.
    box.setCaption(QStringLiteral("Busy"));
    // Height in twips, 1500 against the design's 3195, so the reset after unloading can be seen.
    box.setHeightTwips(1500);
    box.setMessageFontSize(12);
    box.lblMsg->setText(QStringLiteral("x"));
    // Unloading ends this instance, so the next get() builds a new window from its design rather
    // than handing back the changed one.
    box.Unload();
    FrmMsgBox& again = FrmMsgBox::get();
    EXPECT_NE(&again, &box);
    EXPECT_TRUE(again.Caption().isEmpty());
    EXPECT_EQ(again.heightTwips(), 3195);
    EXPECT_DOUBLE_EQ(again.lblMsg->font().pointSizeF(), 9.75);
    EXPECT_TRUE(again.lblMsg->text().isEmpty());
}

TEST_F(Dialogs, ModalNoticeClosesWithOK) {
    FrmMsgBox& box = FrmMsgBox::get();
    box.lblMsg->setText(QStringLiteral("Saved."));
    bool wasVisible = false;
    // The hook runs while the modal window is up, so Show(true) below returns only after OK is
    // clicked inside it.
    port.onNextModal([&wasVisible](Form& form) {
        wasVisible = form.isVisible();
        static_cast<FrmMsgBox&>(form).btnOK->click();
    });
    box.Show(true);
    EXPECT_TRUE(wasVisible);
    ASSERT_EQ(port.modalsShown().size(), 1u);
    // The port logs each modal as its object name, a colon and the message text.
    EXPECT_EQ(port.modalsShown()[0], QStringLiteral("frmMsgBox: Saved."));
    // Clicking OK unloads the window, not just hides it.
    EXPECT_FALSE(FrmMsgBox::isLoaded());
}

// The one-button notice goes away with Enter or Esc wherever the focus is, as with OK.
TEST_F(Dialogs, MessageWindowClosesWithEnterAndEsc) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool onButton;
    };
    // The keypad Enter key arrives with KeypadModifier, so both Enter keys are tried, each with
    // the focus on the window and on OK.
    const Case cases[] = {{Qt::Key_Return, {}, false},
                          {Qt::Key_Enter, Qt::KeypadModifier, false},
                          {Qt::Key_Escape, {}, false},
                          {Qt::Key_Return, {}, true},
                          {Qt::Key_Enter, Qt::KeypadModifier, true},
                          {Qt::Key_Escape, {}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << (c.onButton ? " on OK" : " on the window"));
        FrmMsgBox& box = FrmMsgBox::get();
        box.lblMsg->setText(QStringLiteral("Wrong password."));
        bool closed = false;
        port.onNextModal([&c, &closed](Form& form) {
            auto& shown = static_cast<FrmMsgBox&>(form);
            // Key clicks reach the focused widget only in the active window, so the shown box is
            // made active first.
            QApplication::setActiveWindow(&shown);
            EXPECT_EQ(shown.focusWidget(), shown.btnOK) << "OK has the focus when shown";
            QWidget* target = c.onButton ? static_cast<QWidget*>(shown.btnOK) : &shown;
            QTest::keyClick(target, c.key, c.modifiers);
            closed = !FrmMsgBox::isLoaded();
            // If the key did not close the box, it is unloaded here so that Show(true) returns and
            // the loop goes on to the next case.
            if (!closed) {
                shown.Unload();
            }
        });
        box.Show(true);
        EXPECT_TRUE(closed);
    }
    // Other keys leave it open.
    FrmMsgBox& box = FrmMsgBox::get();
    // Shown without waiting, so the key below can be sent while the window is up.
    box.Show();
    QTest::keyClick(&box, Qt::Key_A);
    EXPECT_TRUE(FrmMsgBox::isLoaded());
    box.Unload();
}

// Centred on the window that was active, not on the screen.
TEST_F(Dialogs, MessageWindowIsCentredOnTheActiveWindow) {
    QWidget owner;
    owner.setGeometry(20, 30, 500, 300);
    owner.show();
    QApplication::setActiveWindow(&owner);
    ASSERT_EQ(QApplication::activeWindow(), &owner);
    FrmMsgBox& box = FrmMsgBox::get();
    box.Show();
    const QPoint centre = box.frameGeometry().center();
    // Frame sizes and rounding can shift the centre slightly, so up to 6 pixels of distance is
    // allowed.
    EXPECT_LE((centre - owner.frameGeometry().center()).manhattanLength(), 6)
        << centre.x() << "," << centre.y();
    box.Unload();
}

TEST_F(Dialogs, ErrorBoxTextWithAndWithoutCaptions) {
    struct Case {
        bool captions;
        const char* expected;
    } cases[] = {
        {true, "An error occurred.\r\n\r\nGet_Captions: File not found"},
        {false, "Get_Captions: File not found"},
    };
    for (const Case& c : cases) {
        // Captions are cleared on each pass, so the case without captions does not see the ones
        // loaded by the case before.
        Captions.clear();
        if (c.captions) {
            loadCaptions();
        }
        // Queues the answer the port gives to the next message box, so the report returns.
        port.answerNext(MsgAnswer::OK);
        Show_Error_Report(QStringLiteral("Get_Captions"), QStringLiteral("File not found"));
        const MessageRequest& shown = port.messages().back().request;
        EXPECT_EQ(shown.text, QString::fromLatin1(c.expected));
        EXPECT_EQ(shown.title, QStringLiteral("ERROR"));
        EXPECT_EQ(shown.icon, MsgIcon::Critical);
        EXPECT_EQ(shown.buttons, MsgButtons::OK);
    }
}

TEST_F(Dialogs, ErrorBoxWithCaptionsTooShortLeavesTheLineOut) {
    // Twenty captions are too few to hold the line the box would lead with, so only the routine
    // name and the error text remain.
    Captions.redim(20);
    port.answerNext(MsgAnswer::OK);
    Show_Error_Report(QStringLiteral("Set_Paths"), QStringLiteral("x"));
    EXPECT_EQ(port.messages().back().request.text, QStringLiteral("Set_Paths: x"));
}

TEST_F(Dialogs, ScreenCheck) {
    struct Case {
        QSize screen;
        bool asks;
        MsgAnswer answer;
        bool ends;
    } cases[] = {
        {{800, 600}, false, MsgAnswer::OK, false}, {{1920, 1080}, false, MsgAnswer::OK, false},
        {{800, 575}, false, MsgAnswer::OK, false},  // 460,000 exactly
        {{640, 480}, true, MsgAnswer::No, true},   {{640, 480}, true, MsgAnswer::Yes, false},
        {{799, 575}, true, MsgAnswer::No, true},
    };
    loadCaptions();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
        // Each case has its own port, so its messages and its ended flag start empty.
        TestPort local;
        local.setScreenSize(c.screen);
        if (c.asks) {
            local.answerNext(c.answer);
        }
        Check_Resolution();
        ASSERT_EQ(local.messages().size(), c.asks ? 1u : 0u);
        if (c.asks) {
            const MessageRequest& asked = local.messages()[0].request;
            EXPECT_EQ(asked.text,
                      QStringLiteral("Your screen is too small.\r\n\r\nDo you want to continue?"));
            EXPECT_EQ(asked.buttons, MsgButtons::YesNo);
            EXPECT_EQ(asked.icon, MsgIcon::None);
            EXPECT_TRUE(asked.title.isEmpty());
        }
        EXPECT_EQ(local.ended(), c.ends);
    }
    // The fixture's port is installed again, since the local ports stood in for it during the
    // loop.
    installSystemPort(&port);
}

TEST_F(Dialogs, ScreenCheckWithoutCaptionsReports) {
    port.setScreenSize({640, 480});
    port.answerNext(MsgAnswer::OK);
    Check_Resolution();
    ASSERT_EQ(port.messages().size(), 1u);
    // Without captions the check does not ask; it reports under its own routine name and does not
    // end the program.
    EXPECT_TRUE(port.messages()[0].request.text.startsWith(QStringLiteral("Check_Resolution: ")));
    EXPECT_FALSE(port.ended());
}

// A password box shows stars however it comes to be seen: with its window, on its own while the
// window is hidden, or seen already when it is made a password box.
TEST_F(Dialogs, PasswordBoxesShowStarsHoweverTheyAreSeen) {
    enum class Seen { WithItsWindow, OnItsOwn, Already };
    // Each order of showing runs on a new window and line edit.
    for (const Seen seen : {Seen::WithItsWindow, Seen::OnItsOwn, Seen::Already}) {
        SCOPED_TRACE(static_cast<int>(seen));
        QWidget window;
        auto* box = new QLineEdit(&window);
        box->setEchoMode(QLineEdit::Password);
        box->setText(QStringLiteral("abc"));
        if (seen == Seen::OnItsOwn) {
            box->hide();
        }
        if (seen == Seen::Already) {
            window.show();
        }
        showPasswordsAsStars(*box);
        if (seen == Seen::OnItsOwn) {
            box->show();
        } else if (seen == Seen::WithItsWindow) {
            window.show();
        }
        EXPECT_EQ(box->displayText(), QStringLiteral("***"));
    }
}

// Tiles cover any window to its edges with a small overlap and never a gap.
TEST(Tiling, CopiesOverlapAndCoverTheWholeWindow) {
    const QSize tiles[] = {{64, 64}, {1, 1}, {33, 17}};
    const QSize windows[] = {{386, 213}, {800, 574}, {3000, 2300}, {1, 1}};
    for (const QSize& tile : tiles) {
        for (const QSize& window : windows) {
            SCOPED_TRACE(testing::Message() << tile.width() << "x" << tile.height() << " on "
                                            << window.width() << "x" << window.height());
            // The image starts black and each tile is painted white, so any pixel left black is a
            // gap.
            QImage covered(window, QImage::Format_Grayscale8);
            covered.fill(Qt::black);
            QPainter painter(&covered);
            const auto origins = tileOrigins(tile, window);
            ASSERT_FALSE(origins.empty());
            for (const QPoint& p : origins) {
                painter.fillRect(QRect(p, tile), Qt::white);
            }
            painter.end();
            for (int y = 0; y < window.height(); ++y) {
                for (int x = 0; x < window.width(); ++x) {
                    ASSERT_EQ(qGray(covered.pixel(x, y)), 255) << "gap at " << x << "," << y;
                }
            }
            // The step between the first two origins must be under the tile width, so tiles
            // overlap, but at least 85 percent of it: for a 64-pixel tile, a step from 54 to 63.
            if (origins.size() > 1 && tile.width() > 10) {
                const int step = origins[1].x() - origins[0].x();
                EXPECT_LT(step, tile.width());
                EXPECT_GE(step, tile.width() * 85 / 100);
            }
        }
    }
    // An empty tile size gives no origins at all.
    EXPECT_TRUE(tileOrigins(QSize(), QSize(10, 10)).empty());
}

// A bare single-instance window, so the shared dressing can be tested apart from any real window.
class TestWindow : public SingleForm<TestWindow> {
public:
    TestWindow() { setObjectName(QStringLiteral("frmTest")); }
};

TEST_F(Dialogs, WindowsAreTiledWithTheSharedPicture) {
    ASSERT_FALSE(backgroundTile().isNull());
    TestWindow& w = TestWindow::get();
    // The same 5790 by 3195 twips as the message window's design.
    w.setSizeTwips(5790, 3195);
    applyWindowDressing(w);
    auto farCorner = [&w] {
        // Grabbing renders the window into a pixmap, so the painted background can be read pixel
        // by pixel.
        const QImage shot = w.grab().toImage();
        return QColor(shot.pixel(shot.width() - 1, shot.height() - 1));
    };
    // The dark tile reaches the far corner, also after the window grew.
    EXPECT_LT(farCorner().red(), 0x60);
    // The window grows to well past its first size, so the tiles must be laid out again to reach
    // the new corner.
    w.setSizeTwips(15000, 9000);
    EXPECT_LT(farCorner().red(), 0x60);
}

TEST_F(Dialogs, BrokenTileIsReportedAsEachWindowSays) {
    struct Case {
        TileReport report;
        bool message;
        const char* title;
        bool ends;
    } cases[] = {
        {TileReport::Silent, false, "", false},
        {TileReport::CommonBox, true, "ERROR", false},
        {TileReport::UnderCaptionAndEnd, true, "Lorvanta German", false},
    };
    cases[2].ends = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.report));
        TestPort local;
        TestWindow& w = TestWindow::get();
        w.setCaption(QStringLiteral("Lorvanta German"));
        applyWindowDressing(w, c.report);
        // An empty pixmap stands for a tile that cannot be drawn.
        w.setBackgroundTile(QPixmap());
        if (c.message) {
            local.answerNext(MsgAnswer::OK);
        }
        w.grab();
        w.grab();  // reported once, not at every paint
        // Events are processed before counting, so a report raised while painting is counted too.
        QCoreApplication::processEvents();
        ASSERT_EQ(local.messages().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(local.messages()[0].request.title, QString::fromLatin1(c.title));
            EXPECT_EQ(local.messages()[0].request.text,
                      QStringLiteral("TileBackground: Invalid picture"));
            EXPECT_EQ(local.messages()[0].request.icon, MsgIcon::Critical);
        }
        EXPECT_EQ(local.ended(), c.ends);
        // Deleting the window lets the next case's get() build a new one with its own dressing.
        delete &w;
    }
    installSystemPort(&port);
}

// The splash uses the report that names its caption and ends the program.
TEST_F(Dialogs, SplashWithABrokenTileReportsUnderItsCaptionAndEnds) {
    FrmSplash& splash = FrmSplash::get();
    splash.setCaption(QStringLiteral("Lorvanta German"));
    splash.setBackgroundTile(QPixmap());
    port.answerNext(MsgAnswer::OK);
    splash.grab();
    QCoreApplication::processEvents();
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(port.messages()[0].request.title, QStringLiteral("Lorvanta German"));
    EXPECT_TRUE(port.ended());
}

TEST_F(Dialogs, SplashIsTiled) {
    FrmSplash& splash = FrmSplash::get();
    EXPECT_FALSE(splash.backgroundTile().isNull());
    splash.grab();
    QCoreApplication::processEvents();
    EXPECT_TRUE(port.messages().empty());
}

// Sends a left-button event to the middle of the widget; only a press carries the button as held,
// and a release carries none.
void mouse(QWidget* w, QEvent::Type type) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

TEST_F(Dialogs, PictureButtonClicksOnPressAndOnRelease) {
    FrmMsgBox& box = FrmMsgBox::get();
    box.show();
    PictureButton* b = box.btnOK;
    b->setClickSound(true);
    EXPECT_EQ(b->facePicture(), QStringLiteral(":/pictures/button.svg"));
    // The press alone plays a sound and shows the pressed face, before any click happens.
    mouse(b, QEvent::MouseButtonPress);
    EXPECT_EQ(port.sounds().size(), 1u);
    EXPECT_EQ(b->facePicture(), QStringLiteral(":/pictures/button_down.svg"));
    EXPECT_FALSE(b->grab().isNull());
    mouse(b, QEvent::MouseButtonRelease);
    ASSERT_EQ(port.sounds().size(), 2u);
    // The press and the release each played the same sound with the same flags.
    for (const PlayedSound& s : port.sounds()) {
        EXPECT_EQ(s.bytes, 582);
        EXPECT_EQ(s.flags, 5);
    }
    EXPECT_FALSE(FrmMsgBox::isLoaded());  // the release was a click on OK
}

TEST_F(Dialogs, PictureButtonWithoutClickSoundIsSilent) {
    FrmMsgBox& box = FrmMsgBox::get();
    box.show();
    mouse(box.btnOK, QEvent::MouseButtonPress);
    mouse(box.btnOK, QEvent::MouseButtonRelease);
    EXPECT_TRUE(port.sounds().empty());
}

TEST_F(Dialogs, PictureButtonLooksDifferentWhenPressed) {
    FrmMsgBox& box = FrmMsgBox::get();
    box.show();
    const QImage up = box.btnOK->grab().toImage();
    // setDown shows the pressed look without a mouse event.
    box.btnOK->setDown(true);
    const QImage down = box.btnOK->grab().toImage();
    EXPECT_NE(up, down);
    EXPECT_TRUE(box.btnOK->font().bold());
}

// Runs `steps` on the desktop's box once it is up, then shows `request` and returns the answer.
MsgAnswer answerRealBox(const MessageRequest& request, std::function<void(QMessageBox&)> steps) {
    // The zero-delay timer fires only once the modal box's own event loop is running, so the box
    // is the active modal widget by then.
    QTimer::singleShot(0, [steps] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A failed assertion here leaves only this lambda, not the test.
        ASSERT_NE(box, nullptr);
        steps(*box);
    });
    return showMessageBox(request);
}

TEST_F(Dialogs, AQuestionIsAnsweredOnlyByItsButtons) {
    MessageRequest question;
    question.text = QStringLiteral("Go on?");
    question.buttons = MsgButtons::YesNo;
    const MsgAnswer answer = answerRealBox(question, [](QMessageBox& box) {
        // Neither Esc nor closing the window may answer a Yes/No question; events are processed so
        // a close that went through would show before the check.
        QTest::keyClick(&box, Qt::Key_Escape);
        box.close();
        QCoreApplication::processEvents();
        EXPECT_TRUE(box.isVisible()) << "Esc or the close box answered";
        box.button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(answer, MsgAnswer::Yes);
    question.text = QStringLiteral("Again?");
    EXPECT_EQ(
        answerRealBox(question, [](QMessageBox& box) { box.button(QMessageBox::No)->click(); }),
        MsgAnswer::No);
}

// The buttons speak the learner's language (captions 3, 4 and 8); before the captions are read
// they keep the desktop's own names.
TEST_F(Dialogs, TheDesktopBoxNamesItsButtonsByTheCaptions) {
    MessageRequest question;
    question.text = QStringLiteral("\u00bfSeguir?");
    question.buttons = MsgButtons::YesNo;
    // With no captions, the buttons keep the desktop's own names.
    Captions.clear();
    answerRealBox(question, [](QMessageBox& box) {
        EXPECT_NE(box.button(QMessageBox::Yes)->text(), QString());
        EXPECT_NE(box.button(QMessageBox::Yes)->text(), QStringLiteral("S\u00ed"));
        box.button(QMessageBox::No)->click();
    });
    // Nine slots, so index 8 exists; the three captions are set by index.
    Captions.redim(9);
    Captions.set(3, QStringLiteral("S\u00ed"));
    Captions.set(4, QStringLiteral("No"));
    Captions.set(8, QStringLiteral("Aceptar"));
    answerRealBox(question, [](QMessageBox& box) {
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("S\u00ed"));
        EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("No"));
        box.button(QMessageBox::No)->click();
    });
    // The course's own message window too.
    EXPECT_EQ(FrmMsgBox::get().btnOK->text(), QStringLiteral("Aceptar"));
    // Unloaded so that the message window does not outlive the test.
    FrmMsgBox::get().Unload();
    MessageRequest notice;
    notice.text = QStringLiteral("Hecho.");
    answerRealBox(notice, [](QMessageBox& box) {
        EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("Aceptar"));
        box.button(QMessageBox::Ok)->click();
    });
}

TEST_F(Dialogs, ANoticeClosesWithEscAndShowsMarkupAsTyped) {
    MessageRequest notice;
    // The text has markup that a rich-text box would render; it must show exactly as typed.
    notice.text = QStringLiteral("<b>Ann</b> & <i>Bob</i>");
    const MsgAnswer answer = answerRealBox(notice, [](QMessageBox& box) {
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        // A notice with only OK is answered by Esc, and the answer is OK.
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    EXPECT_EQ(answer, MsgAnswer::OK);
}

}  // namespace
}  // namespace lrv::test
