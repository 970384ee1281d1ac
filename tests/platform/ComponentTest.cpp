#include "platform/widgets/Component.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/StatusBar.h"
#include "tests/support/WidgetDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// A component that notes its name in a shared log when it goes.
class TNoted : public TComponent {
public:
    TNoted(TComponent* owner, std::string name, std::vector<std::string>& log)
        : TComponent(owner),
          FName(std::move(name)),
          FLog(log) {}
    ~TNoted() override { FLog.push_back(FName); }

private:
    std::string FName;
    std::vector<std::string>& FLog;
};

} // namespace

TEST(ComponentTest, AnOwnerFreesItsComponentsLastCreatedFirstAndEachFreesItsOwn) {
    std::vector<std::string> log;
    {
        TNoted owner(nullptr, "owner", log);
        auto* first = new TNoted(&owner, "first", log);
        new TNoted(first, "first's own", log);
        new TNoted(&owner, "second", log);
        EXPECT_EQ(owner.Components().size(), 2u);
        EXPECT_EQ(first->Owner(), &owner);
    }
    // Each notes its going as its own destructor starts, before its base frees what it owns.
    EXPECT_EQ(log, (std::vector<std::string>{"owner", "second", "first", "first's own"}));
}

TEST(ComponentTest, AComponentFreedBeforeItsOwnerLeavesTheOwnersList) {
    std::vector<std::string> log;
    TNoted owner(nullptr, "owner", log);
    auto* first = new TNoted(&owner, "first", log);
    auto* second = new TNoted(&owner, "second", log);
    delete first;
    ASSERT_EQ(owner.Components().size(), 1u);
    EXPECT_EQ(owner.Components().front(), second);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
}

TEST(ComponentTest, AControlFreedBeforeItsFormIsNoLongerLaidOut) {
    TForm form(nullptr);
    form.SetClientSize(200, 100);
    auto* memo = new TMemo(&form);
    auto* bar = new TStatusBar(&form);
    form.Place(memo, Bounds(0, 0, 200, 80), akLeft | akTop | akRight | akBottom);
    form.AlignBottom(bar, 19);
    ASSERT_EQ(form.Placements().size(), 2u);
    delete memo;
    ASSERT_EQ(form.Placements().size(), 1u);
    EXPECT_EQ(form.Placements().front().Control, bar);
    // Laying out again after a resize must not reach the freed editor.
    ASSERT_TRUE(ShowAndActivate(form));
    form.SetSize(form.Width() + 50, form.Height() + 50);
    EXPECT_TRUE(WaitFor([&] { return form.ClientRect().Width() == form.Scaled(200) + 50; }));
    EXPECT_EQ(bar->BoundsRect().Width(), form.ClientRect().Width());
}
