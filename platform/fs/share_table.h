#pragma once
// The share table (platform/fs internal): the files open in this process,
// so that opens of one file collide as they do on Windows.

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/fs/file_system.h"

namespace plat {

struct FileObject {
    int fd = -1;
    uint32_t access = 0;
    uint32_t share = 0;
    dev_t dev = 0;
    ino_t ino = 0;
};

inline constexpr uint32_t kAccessMask = kAccessRead | kAccessWrite;

// Held while the table is looked at or changed, and across an open and its
// entry in the table.
std::mutex& ShareMutex();
// Every open file. Caller holds the share mutex.
std::vector<FileObject*>& OpenFiles();
// The open file of the descriptor entered in the table, with its access
// and sharing and what it is. Caller holds the share mutex.
FileObject* EnterOpenFile(int fd, uint32_t access, uint32_t share, dev_t dev, ino_t ino);
// Whether an open of the file with this access and sharing collides with
// one of the open files. Caller holds the share mutex.
bool SharingCollides(dev_t dev, ino_t ino, uint32_t access, uint32_t share);
// Whether the file is open without delete sharing. Caller holds the share
// mutex.
bool HeldWithoutDeleteSharing(dev_t dev, ino_t ino);

}  // namespace plat
