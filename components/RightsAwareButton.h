#pragma once
// What the two rights-aware buttons share, over their different host bases: the link to a
// rights provider, the name of the right they need, and the check they make once their
// form has finished loading. Granted, the button shows and enables itself; not granted,
// it disables itself and hides when the provider hides what is not granted. A button with
// no provider is disabled, visibility as stored: a button guarded by a right never works
// unguarded.
//
// A button told to follow its provider (SetFollowsProvider; the Qt windows that TQtRights
// guards or that Loaded made do) makes the same check again after every log-in and every
// ActivateSetting of the provider, and disables itself when the provider goes: a window
// made before the log-in shows the user who logged in, and the next user after a log-in as
// another. A form file's buttons check once, as they always did.

#include "zel/components/ZELRight.h"
#include "zel/host/core/ComponentLink.h"
#include "zel/host/ui/Buttons.h"

#include <string>

namespace zel {

template <class Base> class TRightsAwareButton : public Base {
public:
    explicit TRightsAwareButton(host::TComponent* owner) : Base(owner) {}

    TZELRight* ZELRight() const { return zelRight_; }
    /// Links the provider (none unlinks).
    void SetZELRight(TZELRight* value) {
        zelRight_.Set(value);
        Follow();
    }
    const std::string& Right() const { return right_; }
    void SetRight(const std::string& value) { right_ = value; }

    /// Whether the right is checked again after each of the provider's log-ins (off: once,
    /// at Loaded). Not a published property: the application's front end decides.
    bool FollowsProvider() const { return follows_; }
    void SetFollowsProvider(bool value) {
        follows_ = value;
        Follow();
    }

    void Loaded() override {
        Base::Loaded();
        CheckRight();
    }

    void KeyPress(char& key) override { Base::KeyPress(key); }

protected:
    void Notification(host::TComponent* component, host::TOperation operation) override {
        Base::Notification(component, operation); // the provider's link clears itself
    }

private:
    void CheckRight() {
        if (zelRight_ == nullptr) {
            this->SetEnabled(false);
        } else if (zelRight_->HasRight(right_)) {
            this->SetVisible(true);
            this->SetEnabled(true);
        } else {
            this->SetEnabled(false);
            if (zelRight_->HideDisabledItem()) {
                this->SetVisible(false);
            }
        }
    }

    // Subscribes to the linked provider's notices while following, and to nothing else.
    void Follow() {
        followed_.Disconnect();
        if (!follows_ || zelRight_ == nullptr) {
            return;
        }
        followed_ = zelRight_->Subscribe([this](const host::TChange& change) {
            if (change.kind == host::TChangeKind::Imposed) {
                CheckRight();
            } else if (change.kind == host::TChangeKind::Destroying) {
                followed_.Disconnect();
                this->SetEnabled(false); // the link clears itself right after
            }
        });
    }

    host::TComponentLink<TZELRight> zelRight_;
    std::string right_;
    bool follows_ = false;
    host::TConnection followed_; // goes first: declared after what its handler reads
};

} // namespace zel
