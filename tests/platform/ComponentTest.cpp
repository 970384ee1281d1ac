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

TEST(ComponentTest, EachControlKeepsItsDesignDistanceToTheEdgesItIsAnchoredToAndStaysAboveTheBar) {
    struct TCase {
        const char* Name;
        TRect Design;
        int Anchors;
    };
    const TCase cases[] = {
        {"left and top", Bounds(10, 10, 50, 20), akLeft | akTop},
        {"right and top", Bounds(70, 10, 50, 20), akRight | akTop},
        {"left, right and top", Bounds(10, 35, 180, 15), akLeft | akRight | akTop},
        {"left and bottom", Bounds(10, 55, 50, 10), akLeft | akBottom},
        {"every edge", Bounds(130, 10, 60, 55), akLeft | akTop | akRight | akBottom},
    };
    TForm form(nullptr);
    form.SetClientSize(200, 100);
    std::vector<TMemo*> memos;
    for (const TCase& c : cases) {
        memos.push_back(new TMemo(&form));
        form.Place(memos.back(), c.Design, c.Anchors);
    }
    auto* bar = new TStatusBar(&form);
    form.AlignBottom(bar, 19);
    ASSERT_TRUE(ShowAndActivate(form));
    form.SetSize(form.Width() + 50, form.Height() + 30);
    ASSERT_TRUE(WaitFor([&] {
        return form.ClientRect().Width() == form.Scaled(200) + 50 &&
               bar->BoundsRect().Width() == form.ClientRect().Width();
    }));
    const TRect client = form.ClientRect();
    // The bar is as high as its font needs, never below its design height, and lies along the bottom edge.
    const TRect shownBar = bar->BoundsRect();
    const int growth = shownBar.Height() - form.Scaled(19);
    EXPECT_GE(growth, 0);
    EXPECT_EQ(shownBar, Bounds(0, client.Height() - shownBar.Height(), client.Width(), shownBar.Height()));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Name);
        const int left = form.Scaled(c.Design.Left);
        const int top = form.Scaled(c.Design.Top);
        const int width = form.Scaled(c.Design.Width());
        const int height = form.Scaled(c.Design.Height());
        const int rightGap = form.Scaled(200) - (left + width);
        const int bottomGap = form.Scaled(100) - (top + height) + growth;
        TRect expected = Bounds(left, top, width, height);
        if ((c.Anchors & akLeft) && (c.Anchors & akRight))
            expected.Right = client.Width() - rightGap;
        else if (c.Anchors & akRight)
            expected = Bounds(client.Width() - rightGap - width, top, width, height);
        if ((c.Anchors & akTop) && (c.Anchors & akBottom))
            expected.Bottom = client.Height() - bottomGap;
        else if (c.Anchors & akBottom)
            expected = Bounds(expected.Left, client.Height() - bottomGap - height, expected.Width(), height);
        EXPECT_EQ(memos[i]->BoundsRect(), expected);
    }
}

TEST(ComponentTest, AWindowIsCentredOnItsScreenAndOneLargerThanTheScreenKeepsItsTopLeftCornerOnIt) {
    struct TCase {
        const char* Name;
        TRect Screen;
        int Width;
        int Height;
        TRect Expected;
    } cases[] = {
        {"the design's window on a small screen", Bounds(0, 0, 1024, 768), 570, 440, Bounds(227, 164, 570, 440)},
        {"a screen that does not start at the origin", Bounds(100, 50, 800, 600), 200, 100, Bounds(400, 300, 200, 100)},
        {"an odd room left over", Bounds(0, 0, 801, 601), 200, 100, Bounds(300, 250, 200, 100)},
        {"a window as large as the screen", Bounds(0, 0, 800, 600), 800, 600, Bounds(0, 0, 800, 600)},
        {"a window wider than the screen", Bounds(0, 0, 800, 600), 1000, 300, Bounds(0, 150, 1000, 300)},
        {"a window taller than the screen", Bounds(0, 0, 800, 600), 300, 700, Bounds(250, 0, 300, 700)},
        {"a window larger than a screen left of the origin", Bounds(-1920, 0, 1920, 1080), 2000, 1200,
         Bounds(-1920, 0, 2000, 1200)},
    };
    for (const TCase& c : cases) {
        const TRect placed = TForm::CentredBounds(c.Screen, c.Width, c.Height);
        EXPECT_EQ(placed, c.Expected) << c.Name << ": at " << placed.Left << "," << placed.Top;
    }
}
