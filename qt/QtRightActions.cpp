/*
 * Finds the actions, tool buttons' default actions and shortcuts under a window that carry
 * zelRight and gives each a guard object as its child, named kGuardName. The child both marks the
 * object as guarded, so a second pass skips it, and lets GuardingRight find the right again.
 * RightGuard writes the Right slot of the action's gate on creation, on each Imposed change and
 * when the provider is removed. ShortcutGuard asks the provider at every key press instead.
 */
#include "zel/qt/QtRightActions.h"

#include "zel/qt/ComponentLink.h"
#include "zel/qt/QtActionGate.h"
#include "zel/qt/QtText.h"
#include "zel/qt/detail/WidgetWalk.h"

#include <QEvent>
#include <QShortcut>
#include <QToolButton>
#include <functional>

namespace zel::qt {

namespace {

const char* const kGuardName = "zelRightGuard";

// The provider link that tells when the provider goes.
class ProviderLink : public TComponentLink<TZELRight> {
public:
    ProviderLink(TZELRight& provider, std::function<void()> gone)
        : TComponentLink<TZELRight>(&provider), gone_(std::move(gone)) {}

protected:
    void Notification(host::TComponent* component, host::TOperation operation) override {
        // Compared before the base class handles the notification, so the test does not depend on
        // what the link holds afterwards.
        const bool provider = component == Get();
        TComponentLink<TZELRight>::Notification(component, operation);
        // gone_ runs after the base handling, so Recheck reads the link in its state after the
        // removal.
        if (operation == host::opRemove && provider) {
            gone_();
        }
    }

private:
    std::function<void()> gone_;
};

// Belongs to the action: asks the provider after every ActivateSetting and sets the
// action's gate.
class RightGuard : public QObject {
public:
    // The gate starts with the right denied but visible. provider_ is declared after gate_ and
    // right_, so both are set before its callback can run Recheck.
    RightGuard(QAction& action, TZELRight& provider, std::string right)
        : QObject(&action), gate_(&TActionGate::Of(action, TActionGate::Right, false, true)),
          right_(std::move(right)), provider_(provider, [this] { Recheck(); }) {
        setObjectName(kGuardName);
        connection_ = provider.Subscribe([this](const host::TChange& change) {
            if (change.kind == host::TChangeKind::Imposed) {
                Recheck();
            }
        });
        // Applies the provider's current answer at once rather than waiting for the first Imposed
        // change.
        Recheck();
    }

    const std::string& Right() const { return right_; }

private:
    void Recheck() {
        const TZELRight* provider = provider_.Get();
        const bool granted = provider != nullptr && provider->HasRight(right_);
        const bool hide = provider != nullptr && provider->HideDisabledItem();
        // Granted gives (true, true). Denied with HideDisabledItem gives (false, false). Denied
        // without it, or with no provider, gives (false, true): disabled but shown.
        gate_->Allow(TActionGate::Right, granted, granted || !hide);
    }

    TActionGate* gate_; // a sibling under the same action: both go with it
    std::string right_;
    ProviderLink provider_;
    host::TConnection connection_;
};

RightGuard* GuardOf(const QAction& action) {
    // The name finds the child and dynamic_cast checks that it really is a RightGuard.
    return dynamic_cast<RightGuard*>(
        action.findChild<QObject*>(kGuardName, Qt::FindDirectChildrenOnly));
}

bool Guard(QAction* action, const QVariant& right, TZELRight& provider) {
    // A tool button with no default action, a missing property or an action already guarded yields
    // false. This keeps the returned list to actions newly guarded by this call.
    if (action == nullptr || !right.isValid() || GuardOf(*action) != nullptr) {
        return false;
    }
    new RightGuard(*action, provider, FromQString(right.toString()));
    return true;
}

// Belongs to the shortcut: lets its key presses through only while the right is held.
class ShortcutGuard : public QObject {
public:
    ShortcutGuard(QShortcut& shortcut, TZELRight& provider, std::string right)
        : QObject(&shortcut), right_(std::move(right)), provider_(&provider) {
        setObjectName(kGuardName);
        shortcut.installEventFilter(this);
    }

    // Returning true consumes the event, so the QShortcut never sees the press.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Shortcut) {
            return false;
        }
        const TZELRight* provider = provider_.Get();
        return provider == nullptr || !provider->HasRight(right_); // true: dropped
    }

private:
    std::string right_;
    host::TComponentLink<TZELRight> provider_;
};

void GuardShortcut(QShortcut& shortcut, TZELRight& provider) {
    const QVariant right = shortcut.property("zelRight");
    if (right.isValid() &&
        shortcut.findChild<QObject*>(kGuardName, Qt::FindDirectChildrenOnly) == nullptr) {
        new ShortcutGuard(shortcut, provider, FromQString(right.toString()));
    }
}

} // namespace

std::vector<QAction*> GuardRightActions(QWidget& window, TZELRight& provider) {
    std::vector<QAction*> guarded;
    for (QAction* action : window.findChildren<QAction*>()) {
        if (Guard(action, action->property("zelRight"), provider)) {
            guarded.push_back(action);
        }
    }
    // An action guarded through its own property, or by an earlier button, is not guarded or
    // listed twice.
    for (QToolButton* button : detail::WidgetsUnder<QToolButton>(window)) {
        if (Guard(button->defaultAction(), button->property("zelRight"), provider)) {
            guarded.push_back(button->defaultAction());
        }
    }
    for (QShortcut* shortcut : window.findChildren<QShortcut*>()) {
        GuardShortcut(*shortcut, provider);
    }
    // Shortcuts are guarded but not part of the returned list.
    return guarded;
}

const std::string* GuardingRight(const QAction& action) {
    const RightGuard* guard = GuardOf(action);
    return guard != nullptr ? &guard->Right() : nullptr;
}

} // namespace zel::qt
