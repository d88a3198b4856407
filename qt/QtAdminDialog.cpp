/*
 * Lets an administrator pick a user from this dialog's own copy of the user table, edit that
 * user's rights in a menu check-list editor, and save, reload, add or remove users or set a
 * password. Picking a user goes from the list's signal through Select, which asks MayLeave,
 * locates the record, marks it in the list with ShowSelected and reads the rights with Loaded.
 * selected_ names the user being edited. loaded_ holds the sorted rights as last read or saved,
 * and Unsaved compares the editor against it. Closing goes through done, which also asks MayLeave
 * and then puts the administrator's own menu back with ActivateSetting.
 */
#include "zel/qt/QtAdminDialog.h"

#include "ui_QtAdminDialog.h"
#include "zel/components/Links.h"
#include "zel/host/core/Errors.h"
#include "zel/host/data/DataSource.h"
#include "zel/qt/DesignerWidgets.h"
#include "zel/qt/QtNewUserDialog.h"
#include "zel/qt/QtPasswordDialog.h"
#include "zel/qt/QtRights.h"
#include "zel/qt/QtText.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

namespace zel::qt {

namespace {
// Returns a sorted copy so that comparisons ignore order: {"b","a"} equals a loaded {"a","b"}.
std::vector<std::string> Sorted(const host::TStringList& list) {
    std::vector<std::string> names = list.Items();
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TQtAdminDialog::TQtAdminDialog(TQtRights& rights, QWidget* parent)
    : QDialog(parent), rights_(rights), form_(std::make_unique<host::TForm>(nullptr)) {
    setObjectName("zelAdminDialog");
    // Its preview shows the selected user's rights on the live menu: nobody may use them
    // from that window meanwhile.
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    const TZELRight& provider = rights.provider();
    // The data source and the editor are children of form_, so they are destroyed with the dialog.
    auto* source = new host::TDataSource(form_.get());
    editor_ = new TZELMenuCheckListBox(form_.get());
    editor_->SetDataSource(source);
    editor_->SetUserAccessRightFieldName(provider.UserAccessRightFieldName());
    editor_->SetHideDisabledItem(provider.HideDisabledItem());
    editor_->SetLinkedMainMenu(provider.LinkedMainMenu());

    // The layout is a Designer file whose editor is ZEL's editor widget.
    Ui::AdminDialog ui;
    // setupUi must run before the widget pointers below are read from ui.
    ui.setupUi(this);
    setWindowTitle(tr("Users and rights \u2014 %1").arg(ToQString(rights.currentUser())));
    filter_ = ui.filter;
    users_ = ui.users;
    rightsList_ = ui.rights;
    ui.rights->adopt(*editor_);
    status_ = ui.status;
    QDialogButtonBox* buttons = ui.buttons;
    auto add = [&](const QString& text, auto action) {
        QPushButton* b = buttons->addButton(text, QDialogButtonBox::ActionRole);
        // Keeps the action buttons from becoming the default button that Enter would press.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, action);
    };
    add(tr("&Grant all"), [this] { editor_->GrantAllRight(); });
    add(tr("Re&voke all"), [this] { editor_->RevokeAllRight(); });
    add(tr("&Save"), [this] { Save(); });
    add(tr("&Reload"), [this] { Reload(); });
    add(tr("&Add user..."), [this] { AddUser(); });
    add(tr("Re&move user"), [this] { RemoveUser(); });
    add(tr("Set &password..."), [this] { SetPassword(); });
    // reject calls done, so closing through the button box also asks about unsaved changes.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    try {
        table_ = MakeUserTable(rights.users(), form_.get());
        source->SetDataSet(table_);
        table_->Open();
        FillUsers();
        status_->setText(tr("Rights of users who are logged in elsewhere take effect at their "
                            "next log-in."));
    } catch (const std::exception& e) {
        // With no table, every action that needs one returns early, and the dialog only shows the
        // cause.
        table_ = nullptr;
        status_->setText(ToQString("Cannot open the user table: " + std::string(e.what())));
    }
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& t) { ApplyFilter(t); });
    connect(users_, &QListWidget::currentTextChanged, this, [this](const QString& user) {
        // An empty text comes from clearing the list, and the same user needs no reload; either is
        // ignored. If Select refuses, the list's highlight is moved back to the user still being
        // edited.
        if (!user.isEmpty() && FromQString(user) != selected_ && !Select(FromQString(user))) {
            ShowSelected(); // kept where it was
        }
    });
}

TQtAdminDialog::~TQtAdminDialog() {
    rights_.provider().ActivateSetting(); // the preview is over: the administrator's menu
}

// Leaves the table's cursor at Eof, so later steps must locate a user before loading that user's
// record.
void TQtAdminDialog::FillUsers() {
    users_->clear();
    const std::string& field = rights_.users().userIDField;
    for (table_->First(); !table_->Eof(); table_->Next()) {
        users_->addItem(ToQString(table_->FieldByName(field).AsString()));
    }
}

// Hides rows instead of removing them, so the selection survives filtering; an empty text matches
// every row.
void TQtAdminDialog::ApplyFilter(const QString& text) {
    for (int i = 0; i < users_->count(); ++i) {
        QListWidgetItem* item = users_->item(i);
        item->setHidden(!item->text().contains(text, Qt::CaseInsensitive));
    }
}

void TQtAdminDialog::ShowSelected() {
    // Blocked so that moving the highlight here does not fire currentTextChanged and re-enter
    // Select.
    const QSignalBlocker quiet(users_);
    const QList<QListWidgetItem*> found =
        selected_.empty() ? QList<QListWidgetItem*>()
                          : users_->findItems(ToQString(selected_), Qt::MatchExactly);
    users_->setCurrentItem(found.isEmpty() ? nullptr : found.front());
}

bool TQtAdminDialog::Unsaved() const {
    // With no user selected there is nothing to lose.
    return !selected_.empty() && Sorted(editor_->Granted()) != loaded_;
}

bool TQtAdminDialog::MayLeave() {
    if (!Unsaved()) {
        return true;
    }
    // Cancel, or closing the box, returns false and the administrator stays on the current user.
    const auto answer = QMessageBox::question(
        this, tr("Unsaved rights"),
        tr("The rights of %1 have changes that are not saved.").arg(ToQString(selected_)),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) {
        // A failed save also keeps the administrator on the current user.
        return Save();
    }
    return answer == QMessageBox::Discard;
}

bool TQtAdminDialog::Select(const std::string& user) {
    if (table_ == nullptr || !MayLeave()) {
        return false;
    }
    if (!LocateUser(*table_, rights_.users().userIDField, user)) {
        status_->setText(tr("No user with ID %1 in the table.").arg(ToQString(user)));
        return false;
    }
    selected_ = user;
    ShowSelected();
    // Runs only after LocateUser has placed the table on this user's record.
    Loaded();
    return true;
}

void TQtAdminDialog::Loaded() {
    if (!editor_->LoadSetting()) { // the system's message box said why
        status_->setText(ToQString("Not loaded: " + editor_->LastErrorText()));
    }
    // The snapshot is taken even when loading failed, so Unsaved compares against what the editor
    // now shows.
    loaded_ = Sorted(editor_->Granted());
}

bool TQtAdminDialog::Save() {
    if (selected_.empty()) {
        return false;
    }
    editor_->SaveSetting(); // the system's message box tells of a failure
    // Success is judged by an empty error text, not by a return value.
    const std::string cause = editor_->LastErrorText();
    if (cause.empty()) {
        loaded_ = Sorted(editor_->Granted());
        status_->setText(tr("Saved. The rights take effect at the user's next log-in."));
        return true;
    }
    status_->setText(tr("Not saved: %1").arg(ToQString(cause)));
    // Only this exact error text leads to the offer to reload.
    if (cause == "Record changed by another user") {
        const auto answer = QMessageBox::question(
            this, tr("Rights not saved"),
            tr("Another administrator changed this user's record since you loaded it, so your "
               "changes were not saved and theirs are kept.\n\nCause: %1\n\nReload the record "
               "as it is stored now?")
                .arg(ToQString(cause)));
        if (answer == QMessageBox::Yes) {
            Reload();
        }
    }
    return false;
}

void TQtAdminDialog::Reload() {
    if (table_ == nullptr || selected_.empty()) {
        return;
    }
    // Refreshing first lets a record deleted or changed elsewhere be seen before it is located.
    table_->Refresh();
    if (!LocateUser(*table_, rights_.users().userIDField, selected_)) {
        status_->setText(tr("%1 is no longer in the table.").arg(ToQString(selected_)));
        selected_.clear();
        return;
    }
    Loaded();
}

bool TQtAdminDialog::SetPassword() {
    if (table_ == nullptr || selected_.empty()) {
        return false;
    }
    const TUserTable& f = rights_.users();
    // The password dialog works on the shared table and the selected user's ID.
    TQtPasswordDialog dialog(*table_, f.userIDField, f.passwordField, selected_, false, this);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    status_->setText(tr("Saved a new password for %1.").arg(ToQString(selected_)));
    return true;
}

bool TQtAdminDialog::AddUser() {
    // Unsaved changes are asked about before the new-user dialog opens, because selected_ is
    // cleared below, which makes Select skip the question.
    if (table_ == nullptr || !MayLeave()) {
        return false;
    }
    TQtNewUserDialog dialog(*table_, rights_.users(), selected_, this);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    {
        // Blocked while the list is rebuilt, so clearing it does not trigger Select.
        const QSignalBlocker quiet(users_);
        table_->Refresh();
        FillUsers();
        ApplyFilter(filter_->text());
    }
    selected_.clear(); // nothing unsaved: the new user is shown as stored
    Select(dialog.Added());
    status_->setText(tr("Added %1.").arg(ToQString(dialog.Added())));
    return true;
}

bool TQtAdminDialog::RemoveUser() {
    if (table_ == nullptr || selected_.empty()) {
        return false;
    }
    const auto answer =
        QMessageBox::question(this, tr("Remove user"),
                              tr("Remove the user %1 and their rights?").arg(ToQString(selected_)),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        return false;
    }
    // A copy is needed because selected_ is cleared before the status message names the user.
    const std::string user = selected_;
    try {
        if (!LocateUser(*table_, rights_.users().userIDField, user)) {
            // Thrown so that a missing record and a failed delete share one status message.
            throw host::EDatabaseError("No user with ID " + user + " in the table");
        }
        table_->Delete(); // the record as read: one changed meanwhile is kept, and said so
    } catch (const std::exception& e) {
        status_->setText(ToQString("Not removed: " + std::string(e.what())));
        return false;
    }
    selected_.clear();
    {
        const QSignalBlocker quiet(users_);
        table_->Refresh();
        FillUsers();
        ApplyFilter(filter_->text());
    }
    // Without this, the removed user's preview would stay on the menu.
    rights_.provider().ActivateSetting(); // no one's preview is left on the menu
    status_->setText(tr("Removed %1.").arg(ToQString(user)));
    return true;
}

void TQtAdminDialog::done(int result) {
    if (!MayLeave()) {
        // Declining to leave keeps the dialog open, and the preview stays on the menu.
        return;
    }
    QDialog::done(result);
    rights_.provider().ActivateSetting();
}

} // namespace zel::qt
