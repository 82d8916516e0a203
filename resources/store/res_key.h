#pragma once
// cKXResKey: the address of every record of the resource database, and the
// order and hash that key lists, caches and segment indexes share.

#include <cstddef>
#include <cstdint>

struct cKXResKey {
    uint32_t type = 0;      // kind of resource; selects the loader
    uint32_t group = 0;     // family, e.g. a plug-in's group id
    uint32_t instance = 0;  // number within group and type

    friend bool operator==(const cKXResKey& a, const cKXResKey& b)
    {
        return a.type == b.type && a.group == b.group && a.instance == b.instance;
    }
};

// Sorted by group, then instance, then type (unsigned compares).
inline bool KXResKeyLess(const cKXResKey& a, const cKXResKey& b)
{
    if (a.group != b.group)
        return a.group < b.group;
    if (a.instance != b.instance)
        return a.instance < b.instance;
    return a.type < b.type;
}

inline bool operator<(const cKXResKey& a, const cKXResKey& b) { return KXResKeyLess(a, b); }

// The sum of the three words modulo 2^32; tables take it modulo their bucket
// count.
inline uint32_t KXResKeyHash(const cKXResKey& key) { return key.type + key.group + key.instance; }

// For std::unordered_map and friends.
struct cKXResKeyHasher {
    size_t operator()(const cKXResKey& key) const { return KXResKeyHash(key); }
};
