// What waits for a save: at once when none is under way, else as the last of the saves under way ends.
#include "platform/SaveUnderWay.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

TEST(SaveUnderWayTest, AnActionWaitsForTheLastSaveUnderWayAndRunsOnce) {
    const struct {
        const char* Name;
        /// How many saves are under way, one inside the other, when the action is asked for.
        int Saves;
    } cases[] = {{"no save", 0}, {"one save", 1}, {"a save inside another", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::unique_ptr<TSaveUnderWay>> saves;
        for (int i = 0; i < c.Saves; ++i)
            saves.push_back(std::make_unique<TSaveUnderWay>());
        EXPECT_EQ(TSaveUnderWay::Now(), c.Saves > 0);
        int runs = 0;
        TSaveUnderWay::AfterSaves([&] { ++runs; });
        // The saves end, the innermost first; the action runs as the last one ends.
        while (!saves.empty()) {
            EXPECT_EQ(runs, 0);
            saves.pop_back();
        }
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(TSaveUnderWay::Now());
        // A save that comes later runs nothing more.
        { const TSaveUnderWay later; }
        EXPECT_EQ(runs, 1);
    }
}

TEST(SaveUnderWayTest, ALaterActionTakesThePlaceOfOneThatStillWaits) {
    std::optional<TSaveUnderWay> save(std::in_place);
    int first = 0;
    int second = 0;
    TSaveUnderWay::AfterSaves([&] { ++first; });
    TSaveUnderWay::AfterSaves([&] { ++second; });
    save.reset();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}
