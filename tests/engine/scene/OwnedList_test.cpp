#include "engine/scene/OwnedList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts its deletions, so a leak or a double delete shows.
struct Item {
    Item(int v, std::vector<int>& gone) : value(v), deleted(&gone) {}
    ~Item() { deleted->push_back(value); }
    int value;
    std::vector<int>* deleted;
};

std::string Values(const eng::OwnedList<Item>& list) {
    std::string s;
    for (const auto& item : list) s += std::to_string(item->value);
    return s;
}

TEST(OwnedList, KeepsOrderThroughGrowthErasureAndDeletesEachEntryOnce) {
    std::vector<int> gone;
    {
        eng::OwnedList<Item> list;
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(list.begin(), list.end());
        list.EraseIf([](const auto&) { return true; }); // an empty list is walked and cleared safely
        list.clear();
        for (int i = 0; i < 9; ++i) list.push_back(std::make_unique<Item>(i, gone));
        EXPECT_EQ(Values(list), "012345678");
        // Appending while walking by index (a component added from a hook).
        for (std::size_t i = 0; i < list.size() && i < 12; ++i)
            if (list[i]->value == 2) list.push_back(std::make_unique<Item>(9, gone));
        EXPECT_EQ(Values(list), "0123456789");

        list.EraseIf([](const auto& item) { return item->value % 3 == 0; });
        EXPECT_EQ(Values(list), "124578");
        EXPECT_EQ(gone, (std::vector<int>{0, 3, 6, 9}));

        // Taken out by its owner first, as SetParent does: erase deletes nothing.
        auto* third = list.begin() + 2;
        std::unique_ptr<Item> taken = std::move(*third);
        list.erase(third);
        EXPECT_EQ(Values(list), "12578");
        EXPECT_EQ(taken->value, 4);
        EXPECT_EQ(gone.size(), 4u);

        list.reserve(20);
        EXPECT_EQ(Values(list), "12578");
    }
    // The one taken out goes first (declared last), then the list in order.
    EXPECT_EQ(gone, (std::vector<int>{0, 3, 6, 9, 4, 1, 2, 5, 7, 8}));
}

} // namespace
