/*
 * Loaded gives a window of Designer widgets a host form and makes the components behind its
 * widgets. Loaded attaches a FormHolder child that owns the form, names the form after the window
 * when that name is free, and hands it to LoadedInto, which runs a WindowLoader. The loader makes
 * providers first, then buttons, then editors, so that later widgets can find a provider by name.
 * A menu bar is adopted the first time a widget names it. Each component's Loaded runs only after
 * every link is set, and each failure surfaces through Fail as a host::EFormError naming the
 * window and the widget.
 */
#include "zel/qt/DesignerLoaded.h"

#include "zel/host/data/DataSource.h"
#include "zel/host/forms/FormFile.h"
#include "zel/qt/DesignerWidgets.h"
#include "zel/qt/QtMenuBar.h"
#include "zel/qt/QtRights.h"
#include "zel/qt/QtText.h"
#include "zel/qt/detail/WidgetWalk.h"

#include <QMenuBar>
#include <memory>
#include <vector>

namespace zel::qt {

namespace {

// The form of a window loaded with Loaded: it belongs to the window.
class FormHolder : public QObject {
public:
    // The holder is a Qt child of the window, so Qt deletes it with the window and the unique_ptr
    // then frees the form. Loaded searches for the object name "zelForm" to tell that a window was
    // already loaded.
    explicit FormHolder(QWidget& window) : QObject(&window) { setObjectName("zelForm"); }
    std::unique_ptr<host::TForm> form = std::make_unique<host::TForm>(nullptr);
};

// Makes the components of one window and links them by the names its widgets give.
class WindowLoader {
public:
    WindowLoader(QWidget& window, host::TForm& form, std::string where, std::string folder)
        : window_(window), form_(form), where_(std::move(where)), folder_(std::move(folder)) {}

    void Run() {
        std::vector<host::TComponent*> made; // Loaded in this order once all are linked
        // Providers come first because Provider() finds them with form_.FindComponent when buttons
        // and editors are made. A widget that already has its component is skipped, so running the
        // loader twice makes nothing new.
        for (ZELRight* w : detail::WidgetsUnder<ZELRight>(window_)) {
            if (w->provider() == nullptr) {
                made.push_back(MakeProvider(*w));
            }
        }
        for (ZELPushButton* w : detail::WidgetsUnder<ZELPushButton>(window_)) {
            if (w->model() == nullptr) {
                made.push_back(MakeButton(*w));
            }
        }
        for (ZELMenuCheckListBox* w : detail::WidgetsUnder<ZELMenuCheckListBox>(window_)) {
            if (w->editor() == nullptr) {
                made.push_back(MakeEditor(*w));
            }
        }
        // Loaded is deferred to here because a component's Loaded reads its links; a button, for
        // one, asks its provider then.
        for (host::TComponent* c : made) {
            c->Loaded();
        }
    }

private:
    [[noreturn]] void Fail(const QWidget& widget, const std::string& what,
                           std::exception_ptr cause = nullptr) const {
        throw host::EFormError(where_, 0, FromQString(widget.objectName()) + ": " + what, cause);
    }

    // A component's name: the widget's, when it is one and still free in this form.
    void Name(host::TComponent& c, const QWidget& widget) const {
        const std::string name = FromQString(widget.objectName());
        // A name that is not an identifier, or that another component already holds, leaves the
        // component unnamed. Nothing can then reach it by that name.
        if (host::TComponent::IsValidIdent(name) && form_.FindComponent(name) == nullptr) {
            c.SetName(name);
        }
    }

    // A component named `name` here, or as Window.name in a window loaded before.
    host::TComponent* Find(const std::string& name) const {
        // Only the first dot splits the name: "Main.Right1" looks up Right1 in the form named
        // Main. A name with no dot is searched in this form only.
        const auto dot = name.find('.');
        if (dot == std::string::npos) {
            return form_.FindComponent(name);
        }
        host::TForm* other = host::TForm::FindForm(name.substr(0, dot));
        return other != nullptr ? other->FindComponent(name.substr(dot + 1)) : nullptr;
    }

    [[noreturn]] void Missing(const QWidget& widget, const char* property,
                              const std::string& name) const {
        Fail(widget,
             std::string("property ") + property + ": no component named " + name +
                 (name.find('.') != std::string::npos ? " (is its window loaded before this one?)"
                                                      : ""));
    }

    TZELRight* Provider(const QWidget& widget, const QString& name) const {
        // An empty name means no provider at all, which is not an error.
        if (name.isEmpty()) {
            return nullptr;
        }
        const std::string n = FromQString(name);
        host::TComponent* found = Find(n);
        if (found == nullptr) {
            Missing(widget, "provider", n);
        }
        // A component of the right name but another class is refused, naming its class in the
        // message.
        auto* provider = dynamic_cast<TZELRight*>(found);
        if (provider == nullptr) {
            Fail(widget,
                 "property provider needs a TZELRight, but " + n + " is a " + found->ClassName());
        }
        return provider;
    }

    // A menu bar of this window is adopted when first named; one adopted already (the .ui
    // file's main bar) is found by its name, and a name no component can bear is never
    // adopted, so no bar is adopted twice.
    host::TMainMenu* Menu(const QWidget& widget, const QString& name) const {
        if (name.isEmpty()) {
            return nullptr;
        }
        const std::string n = FromQString(name);
        host::TComponent* found = Find(n);
        if (found == nullptr && host::TComponent::IsValidIdent(n)) {
            // Only bars under this window are searched, and the first one whose object name
            // matches exactly is adopted.
            for (QMenuBar* bar : detail::WidgetsUnder<QMenuBar>(window_)) {
                if (bar->objectName() == name) {
                    found = AdoptMenuBar(*bar, &form_);
                    break;
                }
            }
        }
        if (found == nullptr) {
            Missing(widget, "linkedMainMenu", n);
        }
        auto* menu = dynamic_cast<host::TMainMenu*>(found);
        if (menu == nullptr) {
            Fail(widget, "property linkedMainMenu needs a menu bar, but " + n + " is a " +
                             found->ClassName());
        }
        return menu;
    }

    host::TDataSet* MakeTable(ZELRight& w) const {
        TUserTable users;
        users.sqliteFile = FromQString(w.databaseName());
        users.postgres = FromQString(w.connectionString());
        users.qtConnection = FromQString(w.connectionName());
        users.table = FromQString(w.tableName());
        // Each non-empty string counts as 1, so databaseName together with connectionName gives 2
        // and fails. Giving none is not refused here and is left to MakeUserTable.
        if (!users.sqliteFile.empty() + !users.postgres.empty() + !users.qtConnection.empty() > 1) {
            Fail(w, "give the user table one of databaseName, connectionString or "
                    "connectionName");
        }
        // A database error from making the table is raised again as a form error that names the
        // widget.
        try {
            host::TDataSet* table = MakeUserTable(users, &form_);
            table->SetFormFolder(folder_); // a relative SQLite file: from the .ui file's folder
            return table;
        } catch (const host::EDatabaseError& e) {
            Fail(w, e.what());
        }
    }

    // Table, data source and provider are all made and linked before the table is opened. If
    // opening fails, the EFormError keeps the original exception as its cause.
    host::TComponent* MakeProvider(ZELRight& w) const {
        host::TDataSet* table = MakeTable(w);
        auto* source = new host::TDataSource(&form_);
        source->SetDataSet(table);
        auto* provider = new TZELRight(&form_);
        Name(*provider, w);
        // Once adopted, the widget's provider() is no longer null, which is what Run checks to
        // skip this widget on a later pass.
        w.adopt(*provider);
        provider->SetDataSource(source);
        provider->SetHideDisabledItem(w.hideDisabledItem());
        provider->SetUserIDFieldName(FromQString(w.userIDFieldName()));
        provider->SetUserPasswordFieldName(FromQString(w.userPasswordFieldName()));
        provider->SetUserAccessRightFieldName(FromQString(w.userAccessRightFieldName()));
        provider->SetLinkedMainMenu(Menu(w, w.linkedMainMenu()));
        try {
            table->Open();
        } catch (const std::exception& e) {
            Fail(w, std::string("cannot open the user table: ") + e.what(),
                 std::current_exception());
        }
        return provider;
    }

    host::TComponent* MakeButton(ZELPushButton& w) const {
        // The provider is resolved before the button is made, so a bad provider name throws before
        // any button exists.
        host::TButton& model = w.adoptGuarded(Provider(w, w.provider()), &form_);
        Name(model, w);
        return &model;
    }

    host::TComponent* MakeEditor(ZELMenuCheckListBox& w) const {
        // Provider and menu are both resolved before the editor is created, so a bad name throws
        // while nothing has been made for this widget.
        TZELRight* provider = Provider(w, w.provider());
        host::TMainMenu* menu = Menu(w, w.linkedMainMenu());
        auto* editor = new TZELMenuCheckListBox(&form_);
        Name(*editor, w);
        w.adopt(*editor);
        editor->SetHideDisabledItem(w.hideDisabledItem());
        editor->SetUserAccessRightFieldName(FromQString(w.userAccessRightFieldName()));
        // The editor shares the provider's data source only when both exist; otherwise it is left
        // without one.
        if (provider != nullptr && provider->DataSource() != nullptr) {
            editor->SetDataSource(provider->DataSource());
        }
        editor->SetLinkedMainMenu(menu);
        return editor;
    }

    QWidget& window_;
    host::TForm& form_;
    std::string where_;
    std::string folder_;
};

} // namespace

void LoadedInto(QWidget& window, host::TForm& form, const std::string& where,
                const std::string& folder) {
    WindowLoader(window, form, where, folder).Run();
}

void Loaded(QWidget& window) {
    if (window.findChild<FormHolder*>("zelForm", Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    auto* holder = new FormHolder(window);
    // Named by the window, so that later windows can name its components; a second window
    // of the same name (two order windows open) keeps its names to itself.
    const std::string name = FromQString(window.objectName());
    if (host::TComponent::IsValidIdent(name) && host::TForm::FindForm(name) == nullptr) {
        holder->form->SetName(name);
    }
    holder->form->SetCaption(FromQString(window.windowTitle()));
    try {
        // Errors name "window Main" for a window named Main, or just "window" when it has no
        // object name. The empty folder leaves relative databaseName paths to the working
        // directory.
        LoadedInto(window, *holder->form, name.empty() ? "window" : "window " + name, "");
    } catch (...) {
        delete holder; // what was made goes; the widgets keep their properties
        throw;
    }
}

QWidget* TUiLoader::createWidget(const QString& className, QWidget* parent, const QString& name) {
    QWidget* widget = nullptr;
    // The class names are matched with their namespace prefix. ZELPushButton is never built here,
    // since its constructor is protected.
    if (className == QLatin1String("zel::qt::ZELRight")) {
        widget = new ZELRight(parent);
    } else if (className == QLatin1String("zel::qt::ZELBitBtn")) {
        widget = new ZELBitBtn(parent);
    } else if (className == QLatin1String("zel::qt::ZELButton")) {
        widget = new ZELButton(parent);
    } else if (className == QLatin1String("zel::qt::ZELMenuCheckListBox")) {
        widget = new ZELMenuCheckListBox(parent);
    } else {
        return QUiLoader::createWidget(className, parent, name);
    }
    // The object name must be set, because the loader later names components and resolves links
    // from it.
    widget->setObjectName(name);
    return widget;
}

} // namespace zel::qt
