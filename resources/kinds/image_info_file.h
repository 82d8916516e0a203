#pragma once
// cORBImageInfoFile: reads a sprite file's ".SII" text, the image info of
// every sprite in the .DAT beside it, into a map of the sprite image
// manager. Lines end with CR (a following LF is skipped):
//   ; comment lines (only before the version line)
//   Version: 1                      (optional; 0 when absent; 0 or 1)
//   Record Count: N
//   N lines "%08lX, %ld, %ld, %ld, %ld" (version 0: instance, four values)
//   or "%08lX, %08lX, %ld, %ld, %ld, %ld" (version 1: group, instance, ...)
// Each value is kept as its low 16 bits.

#include <cstdint>
#include <unordered_map>

#include "foundation/text/string_object.h"
#include "resources/store/small_object_pool.h"
#include "resources/kinds/sprite_segment.h"

struct cORBImageInfoKey {
    uint32_t group = 0;
    uint32_t instance = 0;
    bool operator==(const cORBImageInfoKey&) const = default;
};

struct cORBImageInfoKeyHash {
    size_t operator()(const cORBImageInfoKey& key) const { return key.instance; }
};

// Owns its records, which come from the manager's image-info pool and go
// back to it.
using cORBImageInfoMap = std::unordered_map<cORBImageInfoKey, cORBImageInfo*, cORBImageInfoKeyHash>;

// The pool the image-info records are taken from.
using cORBImageInfoPool = cKXFixedPool;

class cORBImageInfoFile {
public:
    // Records come from pool and enter map; a key already present keeps
    // its record. False when the file cannot be read or a line is
    // malformed; records before the bad line stay in the map.
    static bool Read(const cWQStringInterface& path, cORBImageInfoMap& map, cORBImageInfoPool& pool);
    // The same for text that ends with a zero byte.
    static bool Parse(const char* text, cORBImageInfoMap& map, cORBImageInfoPool& pool);
};
