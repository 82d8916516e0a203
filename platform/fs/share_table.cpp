// The share table: each open file with its access and sharing, and the
// collisions of a new open or a removal with them.

#include "platform/fs/share_table.h"

namespace plat {

std::mutex& ShareMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::vector<FileObject*>& OpenFiles()
{
    static std::vector<FileObject*>* files = new std::vector<FileObject*>;
    return *files;
}

FileObject* EnterOpenFile(int fd, uint32_t access, uint32_t share, dev_t dev, ino_t ino)
{
    FileObject* file = new FileObject{fd, access & kAccessMask, share, dev, ino};
    OpenFiles().push_back(file);
    return file;
}

bool SharingCollides(dev_t dev, ino_t ino, uint32_t access, uint32_t share)
{
    for (const FileObject* f : OpenFiles()) {
        if (f->dev != dev || f->ino != ino)
            continue;
        if ((access & kAccessMask & ~f->share) != 0 || (f->access & kAccessMask & ~share) != 0)
            return true;
    }
    return false;
}

bool HeldWithoutDeleteSharing(dev_t dev, ino_t ino)
{
    for (const FileObject* f : OpenFiles())
        if (f->dev == dev && f->ino == ino && (f->share & kShareDelete) == 0)
            return true;
    return false;
}

}  // namespace plat
