// The ready-made pieces on a window: TQtRights and its administration dialog, where the
// shop's tour does not go: a table that cannot be opened, a user who may not administer,
// unsaved rights when another user is selected, and what follows every log-in.
#include "support/TestSupport.h"
#include "zel/host/core/Errors.h"
#include "zel/qt/DesignerWidgets.h"
#include "zel/qt/QtAdminDialog.h"
#include "zel/qt/QtRights.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSqlDatabase>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zel;
using namespace zel::test;

namespace {
// Presses `button` in every message box that opens while it lives, keeping their texts.
struct Boxes {
    explicit Boxes(QMessageBox::StandardButton button) {
        QObject::connect(&timer, &QTimer::timeout, [this, button] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                said << box->text();
                QAbstractButton* b = box->button(button);
                (b != nullptr ? b : box->buttons().front())->click();
            }
        });
        timer.start(10);
    }
    QTimer timer;
    QStringList said;
};

struct Window : ::testing::Test {
    TempDir dir;
    std::string db = dir.File("users.db");
    QMainWindow window;
    QAction* users = nullptr;
    void SetUp() override {
        window.setObjectName("RightsWindow");
        QMenu* admin = window.menuBar()->addMenu("Admin");
        admin->setObjectName("mnuAdmin");
        users = admin->addAction("Users");
        users->setObjectName("mnuAdminUsers");
        MakeUserTable(db, "users", "login", "password", "rights",
                      {{"boss", "b", Rights({"mnuAdmin", "mnuAdminUsers", "mnuBack"})},
                       {"ann", "a", Rights({"mnuAdmin"})},
                       {"bob", "c", std::nullopt}});
    }
};
} // namespace

TEST_F(Window, ATableThatCannotBeOpenedIsShownNeverThrown) {
    Boxes boxes(QMessageBox::Ok);
    qt::TQtRights rights(window, qt::TUserTable::SQLite(dir.File("missing/users.db")));
    EXPECT_FALSE(rights.isReady());
    EXPECT_FALSE(rights.logIn());
    ASSERT_EQ(boxes.said.size(), 1);
    EXPECT_TRUE(boxes.said[0].startsWith("Cannot open the user table: "))
        << boxes.said[0].toStdString();
    EXPECT_NE(rights.errorText().find("missing"), std::string::npos) << rights.errorText();
    EXPECT_FALSE(users->isEnabled()); // adopted all the same: nothing granted
}

TEST_F(Window, OnlyAUserGrantedItAdministersAndUnsavedRightsAreAskedAbout) {
    Boxes boxes(QMessageBox::Cancel);
    qt::TQtRights rights(window, qt::TUserTable::SQLite(db));
    ASSERT_TRUE(rights.logInAs("ann", "a"));
    EXPECT_EQ(rights.administer("mnuAdminUsers"), nullptr);
    ASSERT_TRUE(rights.logInAs("boss", "b"));
    qt::TQtAdminDialog* admin = rights.administer("mnuAdminUsers");
    ASSERT_NE(admin, nullptr);
    ASSERT_TRUE(admin->Select("ann"));
    EXPECT_FALSE(users->isEnabled()); // ann's rights, previewed on the menu
    admin->Editor().RevokeAllRight();
    EXPECT_TRUE(admin->Unsaved());
    // Cancel: ann stays selected, with the changes.
    admin->Users()->setCurrentRow(2);
    EXPECT_EQ(admin->Selected(), "ann");
    EXPECT_EQ(admin->Users()->currentItem()->text(), "ann");
    EXPECT_TRUE(admin->Unsaved());
    EXPECT_TRUE(admin->isVisible());
    admin->close(); // asked again, cancelled again: it stays open
    EXPECT_TRUE(admin->isVisible());
    boxes.timer.stop();
    Boxes discard(QMessageBox::Discard);
    admin->close();
    EXPECT_FALSE(admin->isVisible());
    EXPECT_TRUE(users->isEnabled()); // the administrator's own menu again
    EXPECT_EQ(boxes.said.filter("not saved").size(), 2);
}

// What the window's application made before the log-in follows every log-in: a button with
// zelRight, and a ZEL Designer button that no Loaded made a component for, show the user
// logged in now and the application's own wish, and are off before the first log-in and
// once the rights are gone; so is a guarded shortcut. An item captioned "<< Back" is the
// application's, not a special item, unless the application says so.
TEST_F(Window, ButtonsAndShortcutsFollowEveryLogInAndTheApplicationsCaptionsAreItsOwn) {
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden mode" : "greyed mode");
        QMainWindow w;
        QMenu* admin = w.menuBar()->addMenu("Admin");
        admin->setObjectName("mnuAdmin");
        QPointer<QAction> back = admin->addAction("<< Back");
        back->setObjectName("mnuBack");
        auto* refund = new QPushButton("Refund", &w);
        refund->setProperty("zelRight", "mnuAdminUsers");
        auto* designer = new qt::ZELButton(&w);
        designer->setRight("mnuAdminUsers");
        auto* key = new QShortcut(QKeySequence("Ctrl+R"), &w);
        key->setProperty("zelRight", "mnuAdminUsers");
        int fired = 0;
        QObject::connect(key, &QShortcut::activated, [&] { ++fired; });
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // Each state: the buttons, and whether the shortcut fired on a press of its keys.
        const auto expect = [&](bool enabled, bool hidden, const char* when) {
            for (QPushButton* b : {refund, static_cast<QPushButton*>(designer)}) {
                EXPECT_EQ(b->isEnabled(), enabled) << b->metaObject()->className() << when;
                EXPECT_EQ(b->isHidden(), hidden) << b->metaObject()->className() << when;
            }
            const int before = fired;
            QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);
            EXPECT_EQ(fired - before, enabled ? 1 : 0) << when;
        };
        {
            qt::TQtRights rights(w, qt::TUserTable::SQLite(db), hide);
            expect(false, hide, " before anyone logs in");
            ASSERT_TRUE(rights.logInAs("boss", "b"));
            expect(true, false, " for boss");
            ASSERT_FALSE(back.isNull());
            EXPECT_TRUE(back->isEnabled()) << "an adopted \"<< Back\" is a right like any other";
            ASSERT_TRUE(rights.logInAs("ann", "a"));
            expect(false, hide, " for ann");
            EXPECT_FALSE(back->isEnabled());
            ASSERT_TRUE(rights.logInAs("boss", "b"));
            expect(true, false, " for boss again");
            refund->setEnabled(false); // the application's own wish, kept across log-ins
            ASSERT_TRUE(rights.logInAs("boss", "b"));
            EXPECT_FALSE(refund->isEnabled());
            refund->setEnabled(true);
            EXPECT_TRUE(refund->isEnabled());
            rights.setSpecialItemsFreed(true); // a menu written for special items
            ASSERT_TRUE(rights.logInAs("boss", "b"));
            ASSERT_FALSE(back.isNull());
            EXPECT_FALSE(back->isEnabled() || back->isVisible());
        }
        expect(false, false, " once the rights have gone");
    }
}

TEST_F(Window, TheAdministrationDialogIsModalToTheWindowItPreviewsOn) {
    qt::TQtRights rights(window, qt::TUserTable::SQLite(db));
    ASSERT_TRUE(rights.logInAs("boss", "b"));
    qt::TQtAdminDialog* admin = rights.administer("mnuAdminUsers");
    ASSERT_NE(admin, nullptr);
    EXPECT_EQ(admin->windowModality(), Qt::WindowModal);
    EXPECT_EQ(QApplication::activeModalWidget(), admin);
    admin->close();
}

// An application with its own Qt SQL connection names it, and the provider and the
// administration dialog both work through it; the connection stays the application's.
TEST_F(Window, TheApplicationsOwnConnectionServesTheLogInAndTheAdministration) {
    Boxes boxes(QMessageBox::Ok);
    MakeUserTable(db, "users", "login", "password", "rights",
                  {{"boss", "b", Rights({"mnuAdmin", "mnuAdminUsers"})}, {"ann", "a", "\xFF"}},
                  true); // as Qt writes text: UTF-8
    {
        QSqlDatabase app = QSqlDatabase::addDatabase("QSQLITE", "app");
        app.setDatabaseName(QString::fromStdString(db));
        ASSERT_TRUE(app.open());
    }
    {
        qt::TQtRights rights(window, qt::TUserTable::QtSql("app"));
        ASSERT_TRUE(rights.isReady()) << rights.errorText();
        ASSERT_TRUE(rights.logInAs("boss", "b"));
        EXPECT_TRUE(users->isEnabled());
        qt::TQtAdminDialog* admin = rights.administer("mnuAdminUsers");
        ASSERT_NE(admin, nullptr);
        ASSERT_TRUE(admin->Select("ann"));
        admin->Editor().GrantAllRight();
        admin->Editor().SaveSetting();
        admin->close();
        ASSERT_TRUE(rights.logInAs("ann", "a"));
        EXPECT_TRUE(users->isEnabled()); // granted through the dialog, on the same connection
    }
    EXPECT_TRUE(QSqlDatabase::database("app", false).isOpen());
    QSqlDatabase::removeDatabase("app");
    EXPECT_THROW(qt::MakeUserTable(qt::TUserTable{db, "", "app"}, nullptr), host::EDatabaseError);
}
