/*
 * Implements the rights provider: its class record for the component system, its log-in against a
 * user table and the imposing of granted names on the linked main menu. LoadSetting finds the
 * user's record, checks the password, refills the granted list from the rights field and calls
 * ActivateSetting. ActivateSetting first frees special items when the menu marks them, then walks
 * the menu with the granted list. Each ActivateSetting, whether it succeeds or throws, emits
 * Imposed to subscribers, and the destructor emits Destroying before tearing the list down.
 * LoadSetting turns every failure into one shown message and a false return.
 */
#include "zel/components/ZELRight.h"

#include "zel/accessright/AccessRight.h"
#include "zel/components/Links.h"
#include "zel/components/MenuWalk.h"
#include "zel/components/PasswordCheck.h"
#include "zel/components/RightsWalk.h"
#include "zel/host/core/Errors.h"
#include "zel/host/packages/Palette.h"

#include <vector>

namespace zel {

using namespace host;

const TClassInfo& TZELRight::StaticClass() {
    using C = TZELRight;
    // Built once, on first use. The factory lambda gives the component system a way to create the
    // provider with an owner, and the list pairs each published property name with its getter and
    // setter; HideDisabledItem defaults to false.
    static const TClassInfo info{
        "TZELRight",
        &TComponent::StaticClass(),
        [](TComponent* owner) -> TComponent* { return new TZELRight(owner); },
        {
            ComponentProp<C, TDataSource>("DataSource", &C::DataSource, &C::SetDataSource),
            BoolProp<C>("HideDisabledItem", &C::HideDisabledItem, &C::SetHideDisabledItem, false),
            ComponentProp<C, TMainMenu>("LinkedMainMenu", &C::LinkedMainMenu,
                                        &C::SetLinkedMainMenu),
            StringProp<C>("UserAccessRightFieldName", &C::UserAccessRightFieldName,
                          &C::SetUserAccessRightFieldName),
            StringProp<C>("UserID", &C::UserID, &C::SetUserID),
            StringProp<C>("UserIDFieldName", &C::UserIDFieldName, &C::SetUserIDFieldName),
            StringProp<C>("UserPassword", &C::UserPassword, &C::SetUserPassword),
            StringProp<C>("UserPasswordFieldName", &C::UserPasswordFieldName,
                          &C::SetUserPasswordFieldName),
        }};
    return info;
}

TZELRight::TZELRight(TComponent* owner) : TComponent(owner) {
    AutoInitialize();
}

TZELRight::~TZELRight() {
    // While the provider is still whole: what follows it turns itself off.
    changes_.Emit({TChangeKind::Destroying});
    // The list is released only after Destroying was heard, so a subscriber can still call
    // HasRight while it reacts.
    AutoDestroy();
}

void TZELRight::AutoInitialize() {
    authorisedMenuItems_ = std::make_unique<TStringList>();
    dataSource_.Set(nullptr);
    hideDisabledItem_ = false;
    linkedMainMenu_.Set(nullptr);
}

void TZELRight::AutoDestroy() {
    authorisedMenuItems_.reset();
}

void TZELRight::SetDataSource(TDataSource* value) {
    if (value != nullptr) {
        dataSource_.Set(value);
    }
}

void TZELRight::SetLinkedMainMenu(TMainMenu* value) {
    linkedMainMenu_.Set(value);
}

void TZELRight::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation); // the links clear themselves
}

void TZELRight::Loaded() {
    TComponent::Loaded();
}

bool TZELRight::HasRight(const std::string& name) const {
    // Reads the list that LoadSetting filled, or that a caller changed through
    // GetAuthorisedMenuItems.
    return authorisedMenuItems_->Contains(name);
}

void TZELRight::ActivateSetting() {
    // Both paths emit Imposed exactly once: the catch emits and rethrows, and the normal path
    // emits after the walk.
    try {
        // Special items are freed before the walk, so the rights walk never meets them.
        FreeSpecialItems();
        ActivateSettingForSubMenu(&RequireMenuRoot(linkedMainMenu_, *this));
    } catch (...) {
        changes_.Emit({TChangeKind::Imposed});
        throw;
    }
    changes_.Emit({TChangeKind::Imposed});
}

void TZELRight::ActivateSettingForSubMenu(TMenuItem* item) {
    ApplyRightsWalk(*item, *authorisedMenuItems_, hideDisabledItem_);
}

void TZELRight::FreeSpecialItems() {
    TMenuItem& root = RequireMenuRoot(linkedMainMenu_, *this);
    // Without the mark, captions beginning with "<" are treated as ordinary items.
    if (linkedMainMenu_->MarksSpecialItems()) {
        FreeSpecialItemsForSubMenu(&root);
    }
}

void TZELRight::FreeSpecialItemsForSubMenu(TMenuItem* item) {
    // Returning kFreed tells the walk that the child no longer exists. For example, "<Debug tools"
    // is freed, while "&Open" and an empty caption are kept; the empty check guards the index 0
    // read.
    WalkMenu(*item, [](TMenuItem& child, int) {
        const std::string& caption = child.Caption();
        if (!caption.empty() && caption[0] == '<') {
            child.Free();
            return TMenuStep::kFreed;
        }
        return TMenuStep::kNext;
    });
}

bool TZELRight::LoadSetting() {
    // A null pointer means success. Otherwise it holds the one message shown at the end.
    const char* failure = nullptr;
    bool passwordMatched = false;
    // Cleared on every call, so LastErrorText reports only this call's caught error.
    lastErrorText_.clear();
    try {
        TDataSet& table = RequireDataSet(dataSource_, *this);
        // The first record whose user ID reads as UserID; a record without a user ID is
        // nobody's and is never reachable as "".
        const bool found = LocateUser(table, userIDFieldName_, userID_);
        // The password field is looked up only for a found record.
        const TField* password = found ? &table.FieldByName(userPasswordFieldName_) : nullptr;
        if (!found) {
            failure = "Invalid user ID!";
        } else if (password->IsNull() || password->AsVariant().IsForeign() ||
                   !PasswordMatches(password->AsString(), userPassword_)) {
            failure = "Invalid password!";
        } else {
            passwordMatched = true;
            // The list is cleared only once the password matched. A refused user ID or password
            // leaves the previous user's list, and the menu built from it, as they were.
            authorisedMenuItems_->Clear();
            std::string rights = RightsText(table.FieldByName(userAccessRightFieldName_));
            accessright::Read(
                rights, [this](const std::string& token) { authorisedMenuItems_->Add(token); });
            ActivateSetting();
        }
    } catch (...) {
        failure = "Cannot load setting due to error!";
        lastErrorText_ = CaughtErrorText();
        // Set only after the clear, so it tells whether the list may now hold some of this user's
        // rights.
        if (passwordMatched) {
            // Never leave a half-loaded user's rights in force: impose nothing granted.
            authorisedMenuItems_->Clear();
            try {
                // ActivateSetting raises when no menu is linked, so without a menu only the notice
                // is sent.
                if (linkedMainMenu_ != nullptr) {
                    ActivateSetting();
                } else {
                    changes_.Emit({TChangeKind::Imposed}); // what follows the list still must
                }
            } catch (...) { // best effort: the failure is already being reported
            }
        }
    }
    if (failure != nullptr) {
        // Each failure, whether a refusal or a caught error, shows exactly one message.
        ShowMessage(failure);
        return false;
    }
    return true;
}

namespace ZELRight {
void Register() {
    RegisterComponents("ZEL", {&TZELRight::StaticClass()});
}
} // namespace ZELRight

} // namespace zel
