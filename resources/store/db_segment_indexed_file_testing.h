#pragma once
// What tests of the indexed file's readers drive; the rest of the tree goes
// by resources/store/db_segment_indexed_file.h alone.

#include <functional>

// Runs inside every read of an index, once the file's identity and size are
// noted and before the first entry is read: where another program may
// write the file (tests). Null removes it; it may remove itself.
void KXSetIndexReadingHook(std::function<void()> hook);
