/*
 * Builds an owner-less TForm holding a data source, the rights provider and the user table, then
 * adopts the window's menu bar and right buttons and opens the table. The menu is linked before
 * the table opens, so its items grant nothing even if opening fails. A failed open is recorded in
 * error_ and shown rather than thrown. A log-in, by dialog or by credentials, sets user_ and
 * loggedIn_ and drops any open admin dialog.
 */
#include "zel/qt/QtRights.h"

#include "zel/components/Links.h"
#include "zel/host/core/Errors.h"
#include "zel/host/data/DataSource.h"
#include "zel/host/qtsql/QtSqlTable.h"
#include "zel/host/text/Secret.h"
#if ZEL_WITH_POSTGRES
#include "zel/host/postgres/PgTable.h"
#endif
#include "zel/host/sqlite/SQLiteTable.h"
#include "zel/qt/QtAdminDialog.h"
#include "zel/qt/QtButtons.h"
#include "zel/qt/QtLoginDialog.h"
#include "zel/qt/QtMenuBar.h"
#include "zel/qt/QtPasswordDialog.h"
#include "zel/qt/QtText.h"

#include <QMainWindow>
#include <QMenuBar>

namespace zel::qt {

// Each factory fills exactly one source field. MakeUserTable counts the filled ones.
TUserTable TUserTable::SQLite(std::string file) {
    TUserTable t;
    t.sqliteFile = std::move(file);
    return t;
}

TUserTable TUserTable::Postgres(std::string conninfo) {
    TUserTable t;
    t.postgres = std::move(conninfo);
    return t;
}

TUserTable TUserTable::QtSql(std::string connectionName) {
    TUserTable t;
    t.qtConnection = std::move(connectionName);
    return t;
}

namespace {
// The form's name: the window's, as a .ui file's form is named, when it can be one.
std::string FormName(const QMainWindow& window) {
    const std::string name = FromQString(window.objectName());
    // An empty name results when the objectName is no identifier or a form already uses it, as
    // with a second window of the same name.
    return host::TComponent::IsValidIdent(name) && host::TForm::FindForm(name) == nullptr
               ? name
               : std::string();
}
} // namespace

TQtRights::TQtRights(QMainWindow& window, TUserTable users, bool hideDenied)
    : users_(std::move(users)), form_(std::make_unique<host::TForm>(nullptr)), window_(&window) {
    form_->SetName(FormName(window));
    auto* source = new host::TDataSource(form_.get());
    source->SetName("UsersSource");
    provider_ = new TZELRight(form_.get());
    provider_->SetName("Rights");
    provider_->SetDataSource(source);
    provider_->SetUserIDFieldName(users_.userIDField);
    provider_->SetUserPasswordFieldName(users_.passwordField);
    provider_->SetUserAccessRightFieldName(users_.rightsField);
    provider_->SetHideDisabledItem(hideDenied);
    // The menu first: until a log-in it grants nothing, whether or not the table opens.
    if (window.menuWidget() != nullptr) {
        // A menu widget that is not a QMenuBar leaves the provider with no linked menu.
        if (auto* bar = qobject_cast<QMenuBar*>(window.menuWidget())) {
            // An action the application adds later gets the rights of the user logged in.
            provider_->SetLinkedMainMenu(
                AdoptMenuBar(*bar, form_.get(), TSpecialItems::Kept, [this] {
                    // Before a log-in there is nothing to re-impose: items added later stay
                    // ungranted until LoggedIn sets loggedIn_.
                    if (loggedIn_ && provider_->LinkedMainMenu() != nullptr) {
                        provider_->ActivateSetting();
                    }
                }));
        }
    }
    AdoptRightButtons(window, *provider_);
    Open();
}

TQtRights::~TQtRights() {
    delete admin_.data();
}

host::TDataSet* MakeUserTable(const TUserTable& users, host::TComponent* owner) {
    // With both sqliteFile and qtConnection set the count is 2, so this throws. With none set,
    // control falls through to an SQLite table with an empty file name.
    if ((users.sqliteFile.empty() ? 0 : 1) + (users.postgres.empty() ? 0 : 1) +
            (users.qtConnection.empty() ? 0 : 1) >
        1) {
        throw host::EDatabaseError("The user table is given in more than one place: give an "
                                   "SQLite file, a PostgreSQL connection string or a Qt SQL "
                                   "connection's name");
    }
    // A Qt SQL connection takes precedence over PostgreSQL, and SQLite is the fallback.
    if (!users.qtConnection.empty()) {
        auto* qt = new host::TQtSqlTable(owner);
        qt->SetConnectionName(users.qtConnection);
        qt->SetTableName(users.table);
        return qt;
    }
    if (!users.postgres.empty()) {
#if ZEL_WITH_POSTGRES
        auto* pg = new host::TPgTable(owner);
        pg->SetConnectionString(users.postgres);
        pg->SetTableName(users.table);
        return pg;
#else
        throw host::EDatabaseError("TPgTable is not in this build");
#endif
    }
    auto* sqlite = new host::TSQLiteTable(owner);
    sqlite->SetDatabaseName(users.sqliteFile);
    sqlite->SetTableName(users.table);
    return sqlite;
}

void TQtRights::Open() {
    try {
        // Errors thrown here, including the missing-PostgreSQL build, are caught below.
        host::TDataSet* table = MakeUserTable(users_, form_.get());
        table->SetName("UsersTable");
        provider_->DataSource()->SetDataSet(table);
        table->Open();
        // table_ is set only after Open succeeds. Otherwise it stays null and changeMyPassword
        // refuses.
        table_ = table;
    } catch (const std::exception& e) {
        error_ = e.what();
        ShowMessage("Cannot open the user table: " + error_);
    }
}

bool TQtRights::logIn() {
    if (!isReady()) {
        return false;
    }
    // No parent: the dialog lives on this stack frame alone, so nothing else may delete it
    // (a window that deletes itself on close would, were it the parent).
    TQtLoginDialog dialog(*provider_);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    LoggedIn();
    return true;
}

bool TQtRights::logInAs(const std::string& user, const std::string& password) {
    if (!isReady()) {
        return false;
    }
    provider_->SetUserID(user);
    provider_->SetUserPassword(password);
    // The password stays in the provider only for LoadSetting. It is cleared afterwards whether or
    // not the load succeeded, and the copy read back is handed to WipeSecret.
    const bool ok = provider_->LoadSetting();
    std::string held = provider_->UserPassword();
    provider_->SetUserPassword(std::string());
    host::WipeSecret(held);
    if (ok) {
        LoggedIn();
    }
    return ok;
}

void TQtRights::LoggedIn() {
    // user_ is the identity changeMyPassword later edits.
    user_ = provider_->UserID();
    loggedIn_ = true;
    // A dialog opened for the previous user previewed on their menu and saved as them.
    delete admin_.data();
}

void TQtRights::setSpecialItemsFreed(bool freed) {
    // Does nothing when the window had no QMenuBar to adopt.
    if (host::TMainMenu* menu = provider_->LinkedMainMenu()) {
        menu->SetMarksSpecialItems(freed);
    }
}

TQtAdminDialog* TQtRights::administer(const std::string& right) {
    // Needs both a log-in and the given right, as the logged-in user holds it now.
    if (!loggedIn_ || !provider_->HasRight(right)) {
        ShowMessage("You may not administer users and rights.");
        return nullptr;
    }
    // One dialog is reused: a second call shows and raises it again instead of opening another.
    if (admin_ == nullptr) {
        admin_ = new TQtAdminDialog(*this, window_);
    }
    admin_->show();
    admin_->raise();
    return admin_;
}

bool TQtRights::changeMyPassword() {
    if (!loggedIn_ || table_ == nullptr) {
        return false;
    }
    TQtPasswordDialog dialog(*table_, users_.userIDField, users_.passwordField, user_, true);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace zel::qt
