#pragma once
// Actions guarded by a right. A QAction under a window that carries the dynamic string
// property zelRight (set in Qt Designer on the action) is guarded by that right through its
// gate (QtActionGate.h), wherever it is shown: menus, toolbars, context menus, shortcuts.
// A QToolButton that carries zelRight and shows an action guards that action. A guarded
// action follows every log-in and every ActivateSetting of the provider, as menu items do:
// it is enabled when the right is granted and the application wants it, and with the
// provider's HideDisabledItem hidden when the right is not granted. When the provider goes,
// the action stays disabled.
//
// A QShortcut that carries zelRight fires only while its right is held: its key presses
// are dropped before the shortcut sees them whenever the provider (asked at each press)
// does not grant the right, before the first log-in and once the provider has gone. The
// application's own setEnabled stays its own.

#include "zel/components/ZELRight.h"

#include <QAction>
#include <QWidget>
#include <vector>

namespace zel::qt {

/// Guards every zelRight action and shortcut under `window` not guarded yet; returns the
/// actions it guarded.
std::vector<QAction*> GuardRightActions(QWidget& window, TZELRight& provider);

/// The right that guards `action`, or nullptr when none does.
const std::string* GuardingRight(const QAction& action);

} // namespace zel::qt
