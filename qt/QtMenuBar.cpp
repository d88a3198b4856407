#include "zel/qt/QtMenuBar.h"

#include "zel/host/core/ComponentLink.h"
#include "zel/qt/QtActionGate.h"
#include "zel/qt/QtText.h"

#include <QAction>
#include <QActionEvent>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

namespace zel::qt {

namespace {

class MenuMirror;
struct Adoption {
    host::TComponent* owner;
    MenuMirror& mirror;
    QSet<const QAction*> seen; // one action, one item: its first place
};
void AdoptActions(const QList<QAction*>& actions, host::TMenuItem& parent,
                  const std::string& parentName, Adoption& adoption);
host::TMenuItem& MakeItem(QAction& action, const std::string& parentName, int index,
                          host::TComponent* owner);

// One menu item and what shows it: its action and, for an item with sub-items, its menu.
struct Node {
    host::TMenuItem* item = nullptr; // nullptr once the item is gone
    QPointer<QAction> action;        // none for the root (the bar itself)
    const QAction* key = nullptr;    // the action it was bound to: a key, never followed
    QPointer<QMenu> menu;            // the sub-menu, when there is one
    bool owned = false;              // rendered by us: deleted with the item
    TActionGate* gate = nullptr;     // adopted: a child of the action, gone with it
    Node* parent = nullptr;
    QMetaObject::Connection triggered;
    std::vector<std::unique_ptr<Node>> children; // in the model's order
    host::TConnection connection;
};

// What an adopted item already has on screen.
struct Existing {
    const host::TMenuItem* item;
    QAction* action;
    QMenu* menu;
};

class MenuMirror : public QObject {
public:
    MenuMirror(QMenuBar& bar, host::TMainMenu& menu) : QObject(&bar), bar_(&bar) {
        setObjectName("zelMenuMirror");
        root_.item = menu.Items();
        if (root_.item == nullptr) {
            return;
        }
        Watch(root_);
        BindChildren(root_);
    }

    /// Adds `item` under `parent` (a bound item) to be shown by the application's own
    /// `action` (and `menu`, for a sub-menu) instead of a new one, at `index` (the end when
    /// -1). Adoption adds its items one by one this way, so each is bound while its action
    /// is at hand: on a large window a second pass would find every action gone from the
    /// processor's caches.
    void Adopt(host::TMenuItem& parent, host::TMenuItem& item, QAction& action, QMenu* menu,
               int index = -1) {
        struct Done {
            Existing& pending;
            ~Done() { pending.item = nullptr; } // also when Add refuses the item
        } done{pending_};
        pending_ = Existing{&item, &action, menu};
        parent.Insert(index < 0 ? parent.Count() : index, &item); // heard as ItemInserted,
                                                                  // which binds it
    }

    /// From now on the application's menus are watched: an action it adds to an adopted
    /// menu (or the bar) becomes an item made by `owner`, gated at once with nothing
    /// granted, and `grown` runs so that the rights can be imposed on it (again when the
    /// action is named after it was added); an action it deletes takes its item out of the
    /// model (see Removed). Call before the items are adopted.
    void WatchApplication(host::TComponent* owner, std::function<void()> grown) {
        owner_ = owner;
        grown_ = std::move(grown);
        watching_ = true;
        Watch(*bar_, root_);
    }

    QAction* Find(const host::TMenuItem& item) const {
        if (!indexed_) {
            // Made on the first question, not with the mirror: a log-in never asks, and an
            // entry per action is work and memory that large windows feel.
            Index(root_);
            indexed_ = true;
        }
        Node* node = index_.value(&item);
        return node != nullptr ? node->action.data() : nullptr;
    }

private:
    std::unique_ptr<Node> Bind(host::TMenuItem* item, Node* parent) {
        auto node = std::make_unique<Node>();
        node->item = item;
        node->parent = parent;
        if (pending_.item == item) {
            node->action = pending_.action;
            node->menu = pending_.menu;
            node->gate = &TActionGate::Of(*node->action, TActionGate::Menu, item->Enabled(),
                                          item->Visible());
            if (watching_ && node->menu != nullptr) {
                Watch(*node->menu, *node);
            }
        } else {
            node->owned = true;
            if (item->Count() > 0) {
                node->menu = new QMenu(bar_);
                node->action = node->menu->menuAction();
            } else {
                node->action = new QAction(bar_);
            }
        }
        // Released with the node (Release), so a kept adopted action never reaches it.
        node->key = node->action.data();
        node->triggered =
            connect(node->action, &QAction::triggered, this, [item] { item->Click(); });
        if (node->owned) {
            ApplyCaption(*node); // an adopted action keeps the text it came with
            ApplyState(*node);   // an adopted one's gate was made with the item's state
        }
        Watch(*node);
        if (indexed_) {
            index_[item] = node.get();
        }
        if (actionsIndexed_) {
            byAction_.insert(node->key, node.get());
        }
        BindChildren(*node);
        return node;
    }

    // Binds the sub-items that `node` already has, each shown by an action of ours.
    void BindChildren(Node& node) {
        node.children.reserve(static_cast<std::size_t>(node.item->Count()));
        for (int i = 0; i < node.item->Count(); ++i) {
            node.children.push_back(Bind(node.item->Items(i), &node));
            if (QWidget* container = Container(node)) {
                const QScopedValueRollback<bool> busy(busy_, true);
                container->addAction(node.children.back()->action);
            }
        }
    }

    static void ApplyCaption(Node& node) {
        if (node.action == nullptr) {
            return; // the application deleted its own action
        }
        const QString caption = ToQString(node.item->Caption());
        node.action->setSeparator(node.item->IsLine());
        node.action->setText(caption);
        if (node.menu != nullptr) {
            node.menu->setTitle(caption);
        }
    }

    // A rendered action shows the model; an adopted one the application's wish as far as
    // the model allows (QtActionGate.h).
    static void ApplyState(Node& node) {
        if (node.action == nullptr) {
            return;
        }
        if (node.gate != nullptr) { // the action is there: the gate goes only with it
            node.gate->Allow(TActionGate::Menu, node.item->Enabled(), node.item->Visible());
        } else if (node.owned) {
            node.action->setEnabled(node.item->Enabled());
            node.action->setVisible(node.item->Visible());
        }
    }

    void Index(const Node& node) const {
        for (auto& child : node.children) {
            if (child->item != nullptr) {
                index_[child->item] = child.get();
                Index(*child);
            }
        }
    }

    QMenu* EnsureMenu(Node& node) {
        if (node.menu == nullptr && node.action != nullptr) {
            node.menu = new QMenu(bar_);
            node.menu->setTitle(node.action->text());
            node.action->setMenu(node.menu.data());
        }
        return node.menu;
    }

    QWidget* Container(Node& node) {
        if (&node == &root_) {
            return bar_;
        }
        return EnsureMenu(node);
    }

    void Watch(Node& node) {
        node.connection =
            node.item->Subscribe([this, n = &node](const host::TChange& c) { Changed(*n, c); });
    }

    void Changed(Node& node, const host::TChange& change) {
        switch (change.kind) {
        case host::TChangeKind::Caption:
            ApplyCaption(node);
            break;
        case host::TChangeKind::Enabled:
        case host::TChangeKind::Visible:
            ApplyState(node);
            break;
        case host::TChangeKind::ItemInserted: {
            const auto at = static_cast<std::size_t>(change.index);
            auto child = Bind(node.item->Items(change.index), &node);
            QAction* before =
                at < node.children.size() ? node.children[at]->action.data() : nullptr;
            QWidget* container = child->owned ? Container(node) : nullptr; // adopted: in place
            if (container != nullptr) {
                const QScopedValueRollback<bool> busy(busy_, true);
                container->insertAction(before, child->action);
            }
            node.children.insert(node.children.begin() + static_cast<std::ptrdiff_t>(at),
                                 std::move(child));
            break;
        }
        case host::TChangeKind::ItemRemoved: {
            const auto at = static_cast<std::size_t>(change.index);
            if (change.index >= 0 && at < node.children.size()) {
                Release(*node.children[at]); // taken out of the menu, if not already gone
                node.children.erase(node.children.begin() + static_cast<std::ptrdiff_t>(at));
            }
            break;
        }
        case host::TChangeKind::Destroying:
            Release(node);
            break;
        default:
            break;
        }
    }

    // The item is gone (or left this menu): so is its action, from every menu it was in.
    void Release(Node& node) {
        for (auto& child : node.children) {
            Release(*child);
        }
        index_.remove(node.item);
        node.item = nullptr;
        node.connection.Disconnect();
        QObject::disconnect(node.triggered);
        if (node.menu != nullptr && containers_.remove(node.menu.data()) > 0) {
            node.menu->removeEventFilter(this);
        }
        if (actionsIndexed_ && byAction_.value(node.key) == &node) {
            byAction_.remove(node.key);
        }
        QAction* action = node.action;
        if (action == nullptr) {
            return;
        }
        const QScopedValueRollback<bool> busy(busy_, true);
        for (QObject* o : action->associatedObjects()) {
            if (auto* w = qobject_cast<QWidget*>(o); w != nullptr && w != node.menu) {
                w->removeAction(action);
            }
        }
        if (node.owned) {
            // Later, not now: the action may be the one whose trigger is freeing the item.
            if (node.menu != nullptr) {
                node.menu->deleteLater();
            } else {
                action->deleteLater();
            }
        } else if (node.gate != nullptr) {
            node.gate->Allow(TActionGate::Menu, false, false); // for good, whatever the
                                                               // application sets
        }
        node.action = nullptr;
        node.menu = nullptr;
    }

    void Watch(QWidget& container, Node& node) {
        containers_.insert(&container, &node);
        container.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!busy_ &&
            (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved)) {
            Node* node = containers_.value(watched);
            auto* change = static_cast<QActionEvent*>(event);
            if (node != nullptr && node->item != nullptr && change->action() != nullptr) {
                try {
                    if (event->type() == QEvent::ActionAdded) {
                        Added(*node, *change->action(), change->before());
                    } else {
                        Removed(*node, *change->action());
                    }
                } catch (const std::exception&) {
                    // Nothing may leave an event filter; an action that could not become
                    // an item is a right nobody holds.
                    if (event->type() == QEvent::ActionAdded) {
                        TActionGate::Of(*change->action(), TActionGate::Menu, false, false)
                            .Allow(TActionGate::Menu, false, false);
                    }
                }
            }
        }
        return false;
    }

    // The node that shows `action`, or nullptr. The index is made on the first question.
    Node* NodeOf(const QAction& action) {
        if (!actionsIndexed_) {
            IndexActions(root_);
            actionsIndexed_ = true;
        }
        Node* node = byAction_.value(&action);
        return node != nullptr && node->action == &action ? node : nullptr;
    }

    void IndexActions(Node& node) {
        for (auto& child : node.children) {
            if (child->item != nullptr && child->action != nullptr) {
                byAction_.insert(child->key, child.get());
                IndexActions(*child);
            }
        }
    }

    // The application added `action` to the container that shows `node`'s sub-items.
    void Added(Node& node, QAction& action, const QAction* before) {
        Sweep(); // a menu rebuilt after clear(): the old actions' names are free again
        if (NodeOf(action) != nullptr) {
            return; // shown elsewhere already: its first place rules it
        }
        int at = node.item->Count();
        for (std::size_t i = 0; before != nullptr && i < node.children.size(); ++i) {
            if (node.children[i]->action == before) {
                at = static_cast<int>(i);
                break;
            }
        }
        host::TMenuItem& item = MakeItem(action, node.item->Name(), at, owner_);
        Adopt(*node.item, item, action, action.menu(), at);
        if (QMenu* menu = action.menu()) {
            Adoption adoption{owner_, *this, {}};
            AdoptActions(menu->actions(), item, item.Name(), adoption);
        }
        if (action.menu() == nullptr && action.objectName() != ToQString(item.Name())) {
            // Code names its action after adding it (menu->addAction(text), then
            // setObjectName): the item takes the name, and with it its right.
            auto link = std::make_shared<host::TComponentLink<host::TMenuItem>>(&item);
            connect(&action, &QObject::objectNameChanged, this, [this, link](const QString& n) {
                const std::string name = FromQString(n);
                host::TMenuItem* named = link->Get();
                if (named != nullptr && host::TComponent::IsValidIdent(name) &&
                    (owner_ == nullptr || owner_->FindComponent(name) == nullptr)) {
                    named->SetName(name);
                    if (grown_) {
                        grown_();
                    }
                }
            });
        }
        if (grown_) {
            grown_();
        }
    }

    // The application took `action` out of the container that shows `node`'s sub-items.
    // Its item goes from the model once the action is destroyed (QMenu::clear() deletes
    // what it removes; delete removes first); an action only moved or kept for later keeps
    // its item and its right. Checked at the next turn of the event loop, or before the
    // next addition: it may be being destroyed right now.
    void Removed(Node& node, QAction& action) {
        Node* shown = NodeOf(action);
        if (shown == nullptr || shown->parent != &node) {
            return; // not its first place
        }
        removed_.push_back({std::make_unique<host::TComponentLink<host::TMenuItem>>(shown->item),
                            QPointer<QAction>(&action)});
        if (!sweepQueued_) {
            sweepQueued_ = true;
            QMetaObject::invokeMethod(
                this, [this] { Sweep(); }, Qt::QueuedConnection);
        }
    }

    void Sweep() {
        sweepQueued_ = false;
        auto removed = std::move(removed_);
        removed_.clear();
        for (auto& [item, action] : removed) {
            if (item->Get() != nullptr && action == nullptr) {
                item->Get()->Free();
            }
        }
    }

    QPointer<QMenuBar> bar_;
    Node root_;
    Existing pending_{nullptr, nullptr, nullptr}; // the item Adopt is adding
    // Every bound item's node, once asked for. Qt's hash over std's: no allocation per
    // entry, which counts at 100,000 items.
    mutable QHash<const host::TMenuItem*, Node*> index_;
    mutable bool indexed_ = false;
    // Only where the application's menus are watched (adopted bars).
    bool watching_ = false;
    bool busy_ = false; // the mirror's own additions and removals, not the application's
    host::TComponent* owner_ = nullptr;
    std::function<void()> grown_;
    QHash<const QObject*, Node*> containers_; // the bar and each adopted sub-menu
    QHash<const QAction*, Node*> byAction_;   // made on the first change
    bool actionsIndexed_ = false;
    struct Removal {
        std::unique_ptr<host::TComponentLink<host::TMenuItem>> item;
        QPointer<QAction> action;
    };
    std::vector<Removal> removed_; // removed by the application, to sweep
    bool sweepQueued_ = false;
};

// Names what has none from its place: the parent's name and the position under it. The
// object's own name serves where it is an identifier still free under `owner`.
std::string NameFor(const QString& objectName, const std::string& parentName, int index,
                    const host::TComponent* owner) {
    std::string name = objectName.toStdString();
    if (host::TComponent::IsValidIdent(name) &&
        (owner == nullptr || owner->FindComponent(name) == nullptr)) {
        return name;
    }
    name = "generated_" + parentName + "_" + std::to_string(index);
    for (int n = 2; owner != nullptr && owner->FindComponent(name) != nullptr; ++n) {
        name = "generated_" + parentName + "_" + std::to_string(index) + "_" + std::to_string(n);
    }
    return name;
}

host::TMenuItem& MakeItem(QAction& action, const std::string& parentName, int index,
                          host::TComponent* owner) {
    auto* item = new host::TMenuItem(owner);
    QMenu* menu = action.menu();
    const QString objectName =
        menu != nullptr && !menu->objectName().isEmpty() ? menu->objectName() : action.objectName();
    item->SetName(NameFor(objectName, parentName, index, owner));
    if (action.isSeparator()) {
        item->SetCaption("-");
    } else {
        item->SetCaption(FromQString(menu != nullptr ? menu->title() : action.text()));
    }
    // Nothing is granted until a log-in imposes rights; the application's own state
    // stays with the action, as its wish.
    item->SetEnabled(action.isSeparator());
    return *item;
}

void AdoptActions(const QList<QAction*>& actions, host::TMenuItem& parent,
                  const std::string& parentName, Adoption& adoption) {
    host::TComponent* owner = adoption.owner;
    int index = 0;
    for (QAction* action : actions) {
        if (adoption.seen.contains(action)) {
            ++index; // shown again elsewhere: the first place's item rules it
            continue;
        }
        adoption.seen.insert(action);
        host::TMenuItem& item = MakeItem(*action, parentName, index++, owner);
        QMenu* menu = action->menu();
        adoption.mirror.Adopt(parent, item, *action, menu);
        if (menu != nullptr) {
            AdoptActions(menu->actions(), item, item.Name(), adoption);
        }
    }
}

MenuMirror* MirrorOf(const QMenuBar& bar) {
    // By name and RTTI: the mirror is a plain QObject subclass, with no meta-object of its own.
    return dynamic_cast<MenuMirror*>(
        bar.findChild<QObject*>("zelMenuMirror", Qt::FindDirectChildrenOnly));
}

} // namespace

QMenuBar* RenderMenuBar(host::TMainMenu& menu, QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    new MenuMirror(*bar, menu);
    return bar;
}

host::TMainMenu* AdoptMenuBar(QMenuBar& bar, host::TComponent* owner, TSpecialItems special,
                              std::function<void()> grown) {
    auto* menu = new host::TMainMenu(owner);
    menu->SetMarksSpecialItems(special == TSpecialItems::Freed);
    const std::string name = NameFor(bar.objectName(), "menubar", 0, owner);
    menu->SetName(name);
    auto* mirror = new MenuMirror(bar, *menu);
    mirror->WatchApplication(owner, std::move(grown));
    Adoption adoption{owner, *mirror, {}};
    AdoptActions(bar.actions(), *menu->Items(), name, adoption);
    return menu;
}

QAction* ActionOf(const QMenuBar& bar, const host::TMenuItem& item) {
    MenuMirror* mirror = MirrorOf(bar);
    return mirror != nullptr ? mirror->Find(item) : nullptr;
}

} // namespace zel::qt
