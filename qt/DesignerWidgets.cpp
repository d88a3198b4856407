/*
 * Implements the Designer widgets. Each widget stores its properties and emits propertiesChanged
 * through Assign only on a real change. Some setters also pass the new value on to the component
 * once one has been adopted. Each widget holds its component in a TComponentLink and deletes it
 * through FreeModel, in its destructor or when another is adopted. The buttons build their
 * component in adoptGuarded, and the check list binds its editor to the list in adopt.
 */
#include "zel/qt/DesignerWidgets.h"

#include "zel/qt/QtButtons.h"
#include "zel/qt/QtCheckList.h"
#include "zel/qt/QtText.h"

#include <QPainter>

namespace zel::qt {

namespace {
// Sets `field` and announces it, when it changes.
template <class T, class Owner> void Assign(T& field, const T& value, Owner* owner) {
    // Comparing first means that setting the same value again emits no signal.
    if (field != value) {
        field = value;
        emit owner->propertiesChanged();
    }
}

// A component made for a widget goes with it: its owner form only names it.
template <class T> void FreeModel(host::TComponentLink<T>& model) {
    if (T* m = model.Get()) {
        // The link is cleared before the delete, so the widget no longer refers to the component
        // while it is being destroyed.
        model.Set(nullptr);
        delete m;
    }
}
} // namespace

// --- ZELRight ---------------------------------------------------------------------------

ZELRight::ZELRight(QWidget* parent) : QWidget(parent) {
    setFixedSize(28, 28);
    hide(); // never shown at run time; Designer shows it
}

ZELRight::~ZELRight() {
    FreeModel(model_);
}

void ZELRight::setLinkedMainMenu(const QString& name) {
    Assign(linkedMainMenu_, name, this);
}

void ZELRight::setHideDisabledItem(bool value) {
    Assign(hideDisabledItem_, value, this);
    // Before loading, the value is only stored and read later by the loader; after loading it also
    // reaches the provider directly.
    if (model_.Get() != nullptr) {
        model_->SetHideDisabledItem(value);
    }
}

void ZELRight::setUserIDFieldName(const QString& name) {
    Assign(userIDFieldName_, name, this);
    if (model_.Get() != nullptr) {
        model_->SetUserIDFieldName(FromQString(name));
    }
}

void ZELRight::setUserPasswordFieldName(const QString& name) {
    Assign(userPasswordFieldName_, name, this);
    if (model_.Get() != nullptr) {
        model_->SetUserPasswordFieldName(FromQString(name));
    }
}

void ZELRight::setUserAccessRightFieldName(const QString& name) {
    Assign(userAccessRightFieldName_, name, this);
    if (model_.Get() != nullptr) {
        model_->SetUserAccessRightFieldName(FromQString(name));
    }
}

void ZELRight::setDatabaseName(const QString& name) {
    // The table settings are never passed on: they are read only once, when the loader makes the
    // table.
    Assign(databaseName_, name, this);
}

void ZELRight::setConnectionString(const QString& conninfo) {
    Assign(connectionString_, conninfo, this);
}

void ZELRight::setConnectionName(const QString& name) {
    Assign(connectionName_, name, this);
}

void ZELRight::setTableName(const QString& name) {
    Assign(tableName_, name, this);
}

void ZELRight::adopt(TZELRight& model) {
    FreeModel(model_);
    model_.Set(&model);
}

void ZELRight::setDesignPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void ZELRight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The -1 adjustment keeps the outline's right and bottom edges inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!picture_.isNull()) {
        // The picture is centred: a 16-pixel-wide picture in a 28-pixel-wide widget is drawn at x
        // = (28 - 16) / 2 = 6.
        painter.drawPixmap((width() - picture_.width()) / 2, (height() - picture_.height()) / 2,
                           picture_);
    }
}

// --- the buttons ------------------------------------------------------------------------

ZELPushButton::ZELPushButton(QWidget* parent) : QPushButton(parent) {}

ZELPushButton::~ZELPushButton() {
    FreeModel(model_);
}

void ZELPushButton::Changed() {
    emit propertiesChanged();
}

void ZELPushButton::setRight(const QString& right) {
    Assign(right_, right, this);
}

void ZELPushButton::setProvider(const QString& name) {
    Assign(provider_, name, this);
}

void ZELPushButton::setModalResult(ModalResult result) {
    if (result < mrNone || result > mrAll) {
        return;
    }
    Assign(modalResult_, result, this);
    if (model_.Get() != nullptr) {
        model_->SetModalResult(result);
    }
}

void ZELPushButton::adopt(host::TButton& model) {
    FreeModel(model_);
    model_.Set(&model);
    BindButton(*this, model);
}

host::TButton& ZELPushButton::adoptGuarded(TZELRight* provider, host::TComponent* owner) {
    // The settings shared by both button classes, including following the provider, are applied in
    // one place.
    const auto guarded = [&](auto* b) -> host::TButton* {
        b->SetRight(FromQString(right_));
        b->SetZELRight(provider);
        b->SetFollowsProvider(true);
        return b;
    };
    host::TButton* model = nullptr;
    // The widget's dynamic type picks the component class; kind and hideIfDisabled are copied only
    // for a ZELBitBtn.
    if (auto* bit = qobject_cast<ZELBitBtn*>(this)) {
        auto* b = new TZELBitBtn(owner);
        b->SetKind(static_cast<host::TBitBtnKind>(bit->kind()));
        b->SetHideIfDisabled(bit->hideIfDisabled());
        model = guarded(b);
    } else {
        model = guarded(new TZELButton(owner));
    }
    // The caption comes from the widget's current text, and the modal result from the stored
    // property.
    model->SetCaption(FromQString(text()));
    model->SetModalResult(modalResult_);
    // adopt frees any component adopted earlier and binds the new one to this widget.
    adopt(*model);
    return *model;
}

ZELBitBtn::ZELBitBtn(QWidget* parent) : ZELPushButton(parent) {}

void ZELBitBtn::setHideIfDisabled(bool value) {
    if (hideIfDisabled_ != value) {
        hideIfDisabled_ = value;
        Changed();
    }
}

void ZELBitBtn::setKind(Kind kind) {
    // Setting the same kind, or a value outside bkCustom..bkAll, changes nothing and emits
    // nothing.
    if (kind_ == kind || kind < bkCustom || kind > bkAll) {
        return;
    }
    // The old kind's text is taken before kind_ changes, so that it can be told apart from text
    // the user typed. Going from bkOK to bkCancel replaces the text only if it still equals bkOK's
    // text.
    const QString oldText = KindText(static_cast<host::TBitBtnKind>(kind_));
    kind_ = kind;
    const auto k = static_cast<host::TBitBtnKind>(kind);
    setIcon(KindIcon(k));
    if (text().isEmpty() || text() == oldText) { // the kind's text, not the user's own
        setText(KindText(k));
    }
    Changed();
}

ZELButton::ZELButton(QWidget* parent) : ZELPushButton(parent) {
    setText(QStringLiteral("Btn caption"));
}

// --- the editor -------------------------------------------------------------------------

ZELMenuCheckListBox::ZELMenuCheckListBox(QWidget* parent) : QListWidget(parent) {}

ZELMenuCheckListBox::~ZELMenuCheckListBox() {
    FreeModel(model_);
}

void ZELMenuCheckListBox::setProvider(const QString& name) {
    Assign(provider_, name, this);
}

void ZELMenuCheckListBox::setLinkedMainMenu(const QString& name) {
    Assign(linkedMainMenu_, name, this);
}

void ZELMenuCheckListBox::setHideDisabledItem(bool value) {
    Assign(hideDisabledItem_, value, this);
    if (model_.Get() != nullptr) {
        model_->SetHideDisabledItem(value);
    }
}

void ZELMenuCheckListBox::setUserAccessRightFieldName(const QString& name) {
    Assign(userAccessRightFieldName_, name, this);
    if (model_.Get() != nullptr) {
        model_->SetUserAccessRightFieldName(FromQString(name));
    }
}

void ZELMenuCheckListBox::adopt(TZELMenuCheckListBox& model) {
    FreeModel(model_);
    model_.Set(&model);
    // The link is set before binding, so the list is bound to the component the widget now holds.
    BindCheckList(model, *this);
}

} // namespace zel::qt
