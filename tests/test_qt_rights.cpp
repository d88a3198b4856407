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

// The windows' "Admin" menu, named as a .ui file would name it.
QMenu* AddAdminMenu(QMainWindow& window) {
    QMenu* admin = window.menuBar()->addMenu("Admin");
    admin->setObjectName("mnuAdmin");
    return admin;
}

struct Window : ::testing::Test {
    TempDir dir;
    std::string db = dir.File("users.db");
    QMainWindow window;
    QAction* users = nullptr;
    void SetUp() override {
        window.setObjectName("RightsWindow");
        users = AddAdminMenu(window)->addAction("Users");
        users->setObjectName("mnuAdminUsers");
        MakeUserTable(db, "users", "login", "password", "rights",
                      {{"boss", "b", Rights({"mnuAdmin", "mnuAdminUsers", "mnuBack", "mnuLater"})},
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
        QPointer<QAction> back = AddAdminMenu(w)->addAction("<< Back");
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
            refund->setEnabled(false); // the application's wish while the rights hold it off
            ASSERT_TRUE(rights.logInAs("boss", "b"));
            EXPECT_FALSE(refund->isEnabled());
            refund->setEnabled(true);
            expect(true, false, " for boss");
            ASSERT_FALSE(back.isNull());
            EXPECT_TRUE(back->isEnabled()) << "an adopted \"<< Back\" is a right like any other";
            ASSERT_TRUE(rights.logInAs("ann", "a"));
            expect(false, hide, " for ann");
            EXPECT_FALSE(back->isEnabled());
            designer->setEnabled(false);
            ASSERT_TRUE(rights.logInAs("boss", "b"));
            EXPECT_FALSE(designer->isEnabled());
            designer->setEnabled(true);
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

// What the application adds to its menus later (an action named before or after it is
// added, a menu rebuilt after clear()) is gated at once, by the rights of the user logged in
// now; the items of what clear() deleted leave the model.
TEST_F(Window, ActionsAddedLaterAreGatedAtOnceByTheRightsOfNow) {
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden mode" : "greyed mode");
        QMainWindow w;
        QMenu* admin = AddAdminMenu(w);
        admin->addAction("Users")->setObjectName("mnuAdminUsers");
        qt::TQtRights rights(w, qt::TUserTable::SQLite(db), hide);
        const auto add = [&](const char* name, bool namedFirst) {
            auto* a = new QAction(name, admin);
            if (namedFirst) {
                a->setObjectName(name);
            }
            admin->addAction(a);
            a->setObjectName(name); // as code that names its action after adding it does
            return QPointer<QAction>(a);
        };
        const auto fires = [](QAction* a) {
            int n = 0;
            auto c = QObject::connect(a, &QAction::triggered, [&] { ++n; });
            a->trigger();
            QObject::disconnect(c);
            return n == 1;
        };
        QPointer<QAction> early = add("mnuLater", true);
        EXPECT_FALSE(fires(early)); // before anyone logs in
        ASSERT_TRUE(rights.logInAs("boss", "b"));
        EXPECT_TRUE(fires(early));
        for (const bool namedFirst : {true, false}) {
            QPointer<QAction> held = add("mnuBack", namedFirst);
            QPointer<QAction> none = add(namedFirst ? "mnuNobody1" : "mnuNobody2", namedFirst);
            EXPECT_TRUE(fires(held) && held->isVisible()) << namedFirst;
            EXPECT_FALSE(fires(none)) << namedFirst;
            EXPECT_EQ(none->isVisible(), !hide);
            none->setEnabled(true); // the application cannot undo the rights
            none->setVisible(true);
            EXPECT_FALSE(fires(none) || (hide && none->isVisible()));
            delete held; // its item goes: the name is free for the next round
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(rights.logInAs("ann", "a"));
        EXPECT_FALSE(fires(early));
        // Rebuilt after clear(): new actions, the same names, the same rights.
        admin->clear();
        QPointer<QAction> users = admin->addAction("Users");
        users->setObjectName("mnuAdminUsers");
        QCoreApplication::processEvents();
        EXPECT_FALSE(fires(users));
        ASSERT_TRUE(rights.logInAs("boss", "b"));
        EXPECT_TRUE(fires(users));
        const host::TMenuItem* menu = rights.provider().LinkedMainMenu()->Items()->Items(0);
        ASSERT_EQ(menu->Count(), 1) << "the items of the deleted actions left the model";
        EXPECT_EQ(menu->Items(0)->Name(), "mnuAdminUsers");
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
