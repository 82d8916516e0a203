// Resource keys: order, hash and equality, and the counted key list.

#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

#include "resources/store/res_key.h"
#include "resources/store/res_key_list.h"

namespace {

// Pins down how resource keys compare and hash, and how the sorted key list built on them behaves.
// Keys are written as type, group, instance but ordered by group, then instance, then type, and
// the list tests depend on that order. Walk collects a list through its callback so that whole
// sequences can be compared. The last test follows the list's reference count down to its end.
TEST(ResKeyTest, OrderIsGroupThenInstanceThenType)
{
    struct Case {
        cKXResKey a, b;
        bool aFirst;
    };
    const Case cases[] = {
        {{1, 0, 5}, {0, 1, 0}, true},            // group decides over instance and type
        {{0, 7, 1}, {9, 7, 2}, true},            // then instance over type
        {{1, 7, 2}, {2, 7, 2}, true},            // type last
        {{2, 7, 2}, {1, 7, 2}, false},
        {{0, 0x80000000, 0}, {0, 1, 0}, false},  // unsigned compare
        {{3, 3, 3}, {3, 3, 3}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KXResKeyLess(c.a, c.b), c.aFirst) << c.a.type << "," << c.a.group << "," << c.a.instance;
        // The operator must agree with the function, since sorted containers of keys use the
        // operator.
        EXPECT_EQ(c.a < c.b, c.aFirst);
    }
}

TEST(ResKeyTest, EqualSumsShareAHashButStayDistinct)
{
    const cKXResKey a{1, 2, 3}, b{3, 2, 1}, c{0, 0, 6};
    // The hash is the plain sum of the three words, so any reordering of them collides.
    EXPECT_EQ(KXResKeyHash(a), 6u);
    EXPECT_EQ(KXResKeyHash(b), 6u);
    EXPECT_EQ(KXResKeyHash(cKXResKey{0xFFFFFFFF, 2, 0}), 1u);  // modulo 2^32
    EXPECT_FALSE(a == b);
    std::unordered_set<cKXResKey, cKXResKeyHasher> set{a, b, c, a};
    // a goes in twice and counts once, while b and c stay apart from it by equality alone.
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(set.bucket(a), set.bucket(b));
}

std::vector<cKXResKey> Walk(cKXResKeyList& list)
{
    std::vector<cKXResKey> keys;
    // ForEach takes a plain function with a context pointer, so the vector travels through the
    // context and each key is copied out.
    list.ForEach([](const cKXResKey* key, void* context) { static_cast<std::vector<cKXResKey>*>(context)->push_back(*key); },
                 &keys);
    return keys;
}

TEST(ResKeyListTest, KeepsOneOfEachKeyInAscendingOrder)
{
    cKXResKeyList list;
    EXPECT_TRUE(Walk(list).empty());
    const cKXResKey k1{0, 2, 1}, k2{0, 1, 9}, k3{5, 1, 9};
    EXPECT_TRUE(list.AddKey(&k1));
    EXPECT_TRUE(list.AddKey(&k2));
    EXPECT_TRUE(list.AddKey(&k1));
    // Adding k1 again is answered with true but does not grow the list.
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(*list.GetKeyAt(0), k2);
    EXPECT_EQ(*list.GetKeyAt(1), k1);
    // k3 has the group and instance of k2 and a higher type, so it lands between k2 and k1 and
    // moves k1 to index 2.
    list.AddKey(&k3);
    // Index walks after a change and backwards.
    EXPECT_EQ(*list.GetKeyAt(2), k1);
    EXPECT_EQ(*list.GetKeyAt(1), k3);
    EXPECT_EQ(*list.GetKeyAt(0), k2);
    // An index equal to the count is past the end and gives null.
    EXPECT_EQ(list.GetKeyAt(3), nullptr);
    EXPECT_TRUE(list.Contains(&k3));

    const cKXResKey missing{9, 9, 9};
    // Removing a key that is not there counts as success and changes nothing.
    EXPECT_TRUE(list.RemoveKey(&missing));
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_TRUE(list.RemoveKey(&k3));
    EXPECT_FALSE(list.Contains(&k3));
    EXPECT_EQ(Walk(list), (std::vector<cKXResKey>{k2, k1}));

    cKXResKeyList other;
    other.AddKey(&k3);
    other.AddKey(&k1);
    EXPECT_TRUE(list.AddKeys(&other));
    // k1 was in both lists and appears once; k3 returns to its sorted place.
    EXPECT_EQ(Walk(list), (std::vector<cKXResKey>{k2, k3, k1}));
    EXPECT_TRUE(list.Clear());
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(ResKeyListTest, AnswersItsInterfaceAndDiesAtTheLastRelease)
{
    auto* list = new cKXResKeyList();
    cKXResKeyList* asList = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXResKeyList*>(list), kKXIIDResKeyList, &asList));
    EXPECT_EQ(asList, list);
    cKXInterface* unknown = nullptr;
    ASSERT_TRUE(KXQuery(list, kKXIIDUnknown, &unknown));
    void* untouched = &untouched;
    EXPECT_FALSE(list->QueryInterface(KXIID{0x1234}, &untouched));
    EXPECT_EQ(untouched, &untouched);
    // The two queries hold the only two references. The last one goes through the other interface
    // pointer and ends the list all the same.
    EXPECT_EQ(list->Release(), 1u);
    EXPECT_EQ(unknown->Release(), 0u);
}

}  // namespace
