/*
 * Builds a live Qt window for exercising the rights code: a menu bar, a toolbar and a context menu
 * that share actions, a three-user table, a TZELRight linked to the adopted bar and a menu
 * check-list editor. The mutators imitate application logic that re-sets every action's state,
 * record it as wishes, and drive log-ins, activations, previews and item freeing. Check then
 * compares each model item and each action with what the last source of rights allows and with
 * what the application wished. It returns the first mismatch in words, or empty when all agree.
 * previewing_ records whether the editor or the provider set the menu last.
 */
#include "LiveApp.h"

#include "zel/accessright/AccessRight.h"
#include "zel/qt/QtActionGate.h"
#include "zel/qt/QtButtons.h"
#include "zel/qt/QtMenuBar.h"

#include <QMenuBar>
#include <QToolButton>

namespace zel::fuzz {

namespace {

// Writes the names in the access-right text format that LoadSetting reads back from the "rights"
// field.
std::string RightsOf(const std::vector<std::string>& names) {
    host::TStringList list;
    for (const std::string& name : names) {
        list.Add(name);
    }
    return accessright::Write(list);
}

// The state of one action in words, for the report.
std::string Shows(const QAction& a) {
    // A menu's own action carries no object name, so the menu's name is used for it.
    QString name = a.objectName();
    if (name.isEmpty() && a.menu() != nullptr) {
        name = a.menu()->objectName();
    }
    return name.toStdString() + (a.isEnabled() ? " enabled" : " disabled") +
           (a.isVisible() ? " shown" : " hidden");
}

} // namespace

LiveApp::LiveApp() : users_("liveapp") {
    window.setObjectName("MainWindow");
    window.menuBar()->setObjectName("menubar");
    // Actions are parented to the window so findChild finds them. A null menu leaves the action
    // out of every menu, as with publish.
    auto action = [this](QMenu* menu, const char* name, const char* text) {
        auto* a = new QAction(text, &window);
        a->setObjectName(name);
        if (menu != nullptr) {
            menu->addAction(a);
        }
        actions.push_back(a);
        return a;
    };
    // The menu's own action is recorded too, so Check also covers the top-level menus.
    auto menu = [this](const char* name, const char* title) {
        QMenu* m = window.menuBar()->addMenu(title);
        m->setObjectName(name);
        actions.push_back(m->menuAction());
        return m;
    };
    QMenu* file = menu("menuFile", "&File");
    QAction* open = action(file, "actionOpen", "&Open");
    QAction* save = action(file, "actionSave", "&Save");
    action(file, "actionClose", "&Close");
    file->addSeparator();
    action(file, "actionDebug", "<Debug tools"); // a special item: gone at every log-in
    QMenu* edit = menu("menuEdit", "&Edit");
    action(edit, "actionUndo", "&Undo");
    QAction* copy = action(edit, "actionCopy", "&Copy");
    QAction* del = action(edit, "actionDelete", "&Delete");
    QMenu* branch = menu("menuBranch", "&Branch");
    action(branch, "actionBranch", "New &branch...");
    // Delete now sits in Edit, Branch, the toolbar and the context menu. Check requires that only
    // one menu item drives it.
    branch->addAction(del); // the same action in a second menu
    publish = action(nullptr, "actionPublish", "&Publish");
    // The zelRight property lets AdoptRightButtons guard publish by the right mnuPublish, outside
    // the menu; Check handles it on its own.
    publish->setProperty("zelRight", "mnuPublish");
    toolbar = window.addToolBar("Main");
    toolbar->addAction(open);
    toolbar->addAction(save);
    toolbar->addAction(del);
    toolbar->addAction(publish);
    context = new QMenu(&window);
    context->addAction(copy);
    context->addAction(del);
    // Every action gets a recorded wish before the rights are attached.
    UpdateActions();

    // Each user's password equals the login, which LogIn relies on. viewer lacks actionSave,
    // actionClose, actionUndo and the Branch menu.
    users_.Reset(
        {{"admin", "admin",
          RightsOf({"menuFile", "actionOpen", "actionSave", "actionClose", "menuEdit", "actionUndo",
                    "actionCopy", "actionDelete", "menuBranch", "actionBranch", "mnuPublish"})},
         {"clerk", "clerk",
          RightsOf({"menuFile", "actionOpen", "actionSave", "actionClose", "menuEdit", "actionUndo",
                    "actionCopy", "mnuPublish"})},
         {"viewer", "viewer", RightsOf({"menuFile", "actionOpen", "menuEdit", "actionCopy"})}});
    table_ = new host::TSQLiteTable(&form_);
    table_->SetDatabaseName(users_.Uri());
    table_->SetTableName("users");
    table_->Open();
    source_ = new host::TDataSource(&form_);
    source_->SetDataSet(table_);
    rights_ = new TZELRight(&form_);
    rights_->SetDataSource(source_);
    rights_->SetUserIDFieldName("login");
    rights_->SetUserPasswordFieldName("password");
    rights_->SetUserAccessRightFieldName("rights");
    // Adopted with special items freed, so "<Debug tools" is removed at each log-in.
    menu_ = qt::AdoptMenuBar(*window.menuBar(), &form_, qt::TSpecialItems::Freed);
    rights_->SetLinkedMainMenu(menu_);
    qt::AdoptRightButtons(window, *rights_);
    editor_ = new TZELMenuCheckListBox(&form_);
    editor_->SetLinkedMainMenu(menu_);
}

LiveApp::~LiveApp() = default;

// wishes_ is the record of what the application asked for, which Check compares against.
void LiveApp::Want(QAction* action, bool enabled, bool visible) {
    wishes_[action] = {enabled, visible};
    action->setEnabled(enabled);
    action->setVisible(visible);
}

// What the application's own logic says, set on every action each time, as real
// applications do after every change of their state.
void LiveApp::UpdateActions() {
    auto find = [this](const char* name) { return window.findChild<QAction*>(name); };
    Want(find("actionOpen"), true, true);
    // For example, Save is enabled only with a document open and an edit to undo.
    Want(find("actionSave"), open_ && undoable_, true);
    Want(find("actionClose"), open_, true);
    Want(find("actionUndo"), undoable_, true);
    Want(find("actionCopy"), selected_, true);
    Want(find("actionDelete"), selected_, true);
    Want(find("actionBranch"), open_, open_);
    Want(publish, open_, true);
}

void LiveApp::OpenDocument() {
    open_ = true;
    UpdateActions();
}
void LiveApp::CloseDocument() {
    open_ = selected_ = undoable_ = false;
    UpdateActions();
}
void LiveApp::Select(bool selected) {
    // A selection counts only while a document is open.
    selected_ = open_ && selected;
    UpdateActions();
}
void LiveApp::Edit() {
    undoable_ = open_;
    UpdateActions();
}
void LiveApp::Undo() {
    undoable_ = false;
    UpdateActions();
}
void LiveApp::SetEnabled(QAction* action, bool enabled) {
    wishes_[action].enabled = enabled;
    action->setEnabled(enabled);
}
void LiveApp::SetVisible(QAction* action, bool visible) {
    wishes_[action].visible = visible;
    action->setVisible(visible);
}

bool LiveApp::LogIn(const std::string& user, bool hidden) {
    rights_->SetHideDisabledItem(hidden);
    rights_->SetUserID(user);
    rights_->SetUserPassword(user);
    const bool in = rights_->LoadSetting();
    // A successful log-in re-imposed the provider's rights, so previewing ends. A refused one
    // leaves it unchanged.
    previewing_ = !in && previewing_;
    return in;
}

void LiveApp::Activate() {
    rights_->ActivateSetting();
    previewing_ = false;
}

void LiveApp::Preview(std::size_t row) {
    const int rows = editor_->Items().Count();
    if (rows > 0) {
        // The row wraps around the editor's rows; for example, 5 rows and row 12 toggle row 2. An
        // empty editor does nothing.
        editor_->ToggleRow(static_cast<int>(row % static_cast<std::size_t>(rows)));
        previewing_ = true;
    }
}

void LiveApp::FreeItem(std::size_t index) {
    std::vector<const host::TMenuItem*> items;
    CollectItems(menu_->Items(), items);
    if (!items.empty()) {
        // The index wraps the same way. Once freed, the item's action has no item, and Check
        // expects it disabled and hidden.
        const_cast<host::TMenuItem*>(items[index % items.size()])->Free();
    }
}

std::string LiveApp::Check() const {
    // Who set the menu last, and so what each item must allow.
    auto granted = [this](const std::string& n) {
        return previewing_ ? editor_->HasRight(n) : rights_->HasRight(n);
    };
    const bool hide = previewing_ ? editor_->HideDisabledItem() : rights_->HideDisabledItem();
    std::map<const QAction*, const host::TMenuItem*> itemOf;
    std::vector<const host::TMenuItem*> items;
    CollectItems(menu_->Items(), items);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& name = items[i]->Name();
        // Separators are skipped; any other item whose name starts with "generated_" is reported.
        if (name.rfind("generated_", 0) == 0 && !items[i]->IsLine()) {
            return "a second item with a generated name: " + name;
        }
        const QString qname = QString::fromStdString(name);
        const QAction* a = window.findChild<QAction*>(qname);
        // A name that belongs to a menu maps to the menu's own action.
        if (const QMenu* m = window.findChild<QMenu*>(qname)) {
            a = m->menuAction();
        }
        if (a != nullptr && !itemOf.emplace(a, items[i]).second) {
            return "two items drive " + name;
        }
        // An item must be enabled exactly when granted, and visible when granted or when not
        // hiding. For example, with hiding on and the name not granted, it must be disabled and
        // hidden.
        if (!items[i]->IsLine() && (items[i]->Enabled() != granted(name) ||
                                    items[i]->Visible() != (granted(name) || !hide))) {
            return "the model of " + name + " is not what the rights give";
        }
    }
    for (const QAction* a : actions) {
        const Wish wish = wishes_.count(a) != 0 ? wishes_.at(a) : Wish{};
        bool allowEnabled = true;
        bool allowVisible = true;
        if (a == publish) {
            // Publish has no menu item, so it follows the provider directly, even while
            // previewing.
            allowEnabled = rights_->HasRight("mnuPublish");
            allowVisible = allowEnabled || !rights_->HideDisabledItem();
        } else if (auto found = itemOf.find(a); found != itemOf.end()) {
            allowEnabled = found->second->Enabled();
            allowVisible = found->second->Visible();
        } else {
            allowEnabled = allowVisible = false; // its item is gone
        }
        // An action shows only when both the wish and the rights allow it, and is enabled only if
        // it also shows. For example, wished enabled and shown but allowed enabled and hidden, it
        // must be hidden and disabled.
        const bool visible = wish.visible && allowVisible;
        const bool enabled = wish.enabled && allowEnabled && visible;
        if (a->isVisible() != visible || a->isEnabled() != enabled) {
            return Shows(*a) + ": the application wants it " +
                   (wish.enabled ? "enabled" : "disabled") + (wish.visible ? " shown" : " hidden") +
                   ", the rights allow it " + (allowEnabled ? "enabled" : "disabled") +
                   (allowVisible ? " shown" : " hidden");
        }
        // Every action must carry a gate whose wish equals the application's.
        const qt::TActionGate* gate = qt::TActionGate::Find(*a);
        if (gate == nullptr) {
            return a->objectName().toStdString() + " has no gate";
        }
        const qt::TActionWish told = gate->Wish();
        if (told.enabled != wish.enabled || told.visible != wish.visible) {
            return "the gate of " + a->objectName().toStdString() +
                   " tells another wish than the application's";
        }
        // Asking the gate for its wish must leave the action's state as it was.
        if (a->isVisible() != visible || a->isEnabled() != enabled) {
            return "asking the gate changed " + Shows(*a);
        }
        // An action that has a toolbar button must show the same enabled state on that button.
        if (const QWidget* button = toolbar->widgetForAction(const_cast<QAction*>(a))) {
            if (button->isEnabled() != a->isEnabled()) {
                return "the toolbar button of " + Shows(*a) + " shows another state";
            }
        }
    }
    return {};
}

} // namespace zel::fuzz
