#include "building/model/image_library.h"

#include "codecs/image_file.h"
#include "graphics/display/display_system.h"
#include "platform/fs/file_system.h"

cImageEntry::cImageEntry(cKXDisplayInterface* display) : mDisplay(display) {}

cImageEntry::~cImageEntry() { SetTextureImage(nullptr); }

cTexture* cImageEntry::GetTexture(cTexture** out)
{
    if (mTexture != nullptr)
        mTexture->AddRef();
    if (out != nullptr)
        *out = mTexture;
    return mTexture;
}

uint32_t cPaletteEntry::Release()
{
    const uint32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

cImageLibrary::cImageLibrary(cKXDisplayInterface* display) : mDisplay(display), mGroups(255)
{
    mImageFile = new cKXImageFile(display);
    mImageFile->AddRef();
}

cImageLibrary::~cImageLibrary()
{
    // Entries left by an owner that did not call Clear are not lost.
    Clear();
    for (auto& [id, entry] : mPaletteByID)
        entry->Release();
    for (cPaletteEntry* entry : mPaletteEntries)
        entry->Release();
    mImageFile->Release();
}

bool cImageLibrary::FindImageByName(const cWQString& name, cImageEntry** out) const
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    const auto it = mImageIndex.find(name.Std());
    if (it == mImageIndex.end())
        return false;
    *out = mImages[it->second];
    return true;
}

bool cImageLibrary::FindImageByID(uint32_t id, cImageEntry** out) const
{
    if (out == nullptr || id == 0)
        return false;
    const auto it = mImagesByID.find(id);
    if (it == mImagesByID.end())
        return false;
    *out = it->second;
    return true;
}

bool cImageLibrary::FindPaletteEntryByName(const cWQString& name, cPaletteEntry** out) const
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    const auto it = mPaletteIndex.find(name.Std());
    if (it == mPaletteIndex.end())
        return false;
    *out = mPaletteEntries[it->second];
    (*out)->AddRef();
    return true;
}

bool cImageLibrary::FindPaletteEntryByID(uint32_t id, cPaletteEntry** out) const
{
    if (out == nullptr || id == 0)
        return false;
    const auto it = mPaletteByID.find(id);
    if (it == mPaletteByID.end())
        return false;
    *out = it->second;
    (*out)->AddRef();
    return true;
}

uint32_t cImageLibrary::ForEachImageOfKind(uint32_t kind, ImageCallback callback, void* context)
{
    uint32_t count = 0;
    // By index: a callback may add entries behind the end.
    for (size_t i = 0; i < mImages.size(); ++i) {
        if (mImages[i]->mKind != kind)
            continue;
        const cWQString name = mImages[i]->mName;
        callback(name, this, context);
        ++count;
    }
    return count;
}

bool cImageLibrary::AddImage(cImageEntry* entry)
{
    if (entry == nullptr)
        return false;
    // Already here only when the entry the name answers is this picture:
    // a name shown by one entry and an id held by another (a building's
    // texture hidden by another building's of the same name) is a new
    // entry, or the name would go on answering the other picture.
    cImageEntry* named = nullptr;
    cImageEntry* byID = nullptr;
    if (FindImageByName(entry->mName, &named) && FindImageByID(entry->mID, &byID) && named->mID == entry->mID)
        return false;
    // An empty name cannot be looked up: such an entry is not kept.
    if (entry->mName.Length() == 0)
        return false;
    mImages.push_back(entry);
    mImageIndex[entry->mName.Std()] = mImages.size() - 1;
    if (entry->mKind == kImageKindSwatch || IsCustomImageKind(entry->mKind))
        LoadImageByName(entry->mName);
    return true;
}

bool cImageLibrary::CreateImage(const cWQString& name, uint32_t kind, const cWQString& path, uint32_t flags,
                                cKXBuffer* picture, const cKXRect* pictureRect, const cKXRect* swatchRect)
{
    cImageEntry* entry = new cImageEntry(mDisplay);
    entry->mName = name;
    entry->mKind = static_cast<uint8_t>(kind);
    entry->mPath = path;
    entry->mFlags = flags;
    if (picture != nullptr)
        entry->SetTextureImage(picture);
    if (pictureRect != nullptr)
        entry->mPictureRect = *pictureRect;
    if (swatchRect != nullptr)
        entry->mSwatchRect = *swatchRect;
    if (AddImage(entry))
        return true;
    // Refused: nobody else holds it.
    delete entry;
    return false;
}

bool cImageLibrary::AddPaletteEntry(cPaletteEntry* entry)
{
    if (entry == nullptr)
        return false;
    // Already here unless the entry of that name is linked to another
    // picture than the one the name answers now (a building's prop hidden
    // by another building's of the same name): then the newer entry hides
    // it, as the newer picture does.
    const auto present = mPaletteIndex.find(entry->mName.Std());
    cImageEntry* named = nullptr;
    const bool hidden = present != mPaletteIndex.end() && mPaletteEntries[present->second]->mID != 0 &&
                        FindImageByName(entry->mName, &named) && named->mID != mPaletteEntries[present->second]->mID;
    if (present == mPaletteIndex.end() || hidden) {
        entry->AddRef();
        mPaletteEntries.push_back(entry);
        mPaletteIndex[entry->mName.Std()] = mPaletteEntries.size() - 1;
    }
    return false;
}

void cImageLibrary::LoadImagePicture(const cWQString& name)
{
    cImageEntry* entry = nullptr;
    if (!FindImageByName(name, &entry))
        return;
    if (entry->mKind == kImageKindSwatch || entry->mPath.Length() == 0 || entry->mTexture != nullptr)
        return;
    const uint32_t attributes = plat::GetFileAttributes(entry->mPath.CStr());
    if (attributes == plat::kInvalidFileAttributes || (attributes & plat::kAttributeDirectory) != 0)
        return;
    cKXBuffer* picture = nullptr;
    cKXRect rect;
    if (!mImageFile->ReadImage32(entry->mPath, &picture, &rect) || picture == nullptr)
        return;
    entry->mPictureRect = rect;
    cKXRect swatch = rect;
    if (IsPaintImageKind(entry->mKind)) {
        // The 32 x 32 square at the bottom-left corner, or all of a smaller picture.
        if (rect.bottom - 32 >= 0 && rect.right >= rect.left + 32)
            swatch = {rect.left, rect.bottom - 32, rect.left + 32, rect.bottom};
    } else {
        if (rect.right - rect.left > 156)
            swatch.right = 156;
        if (rect.bottom - rect.top > 156)
            swatch.bottom = 156;
    }
    entry->mSwatchRect = swatch;
    entry->SetTextureImage(picture);
    picture->Release();
}

bool cImageLibrary::LoadImageByName(const cWQString& name)
{
    LoadImagePicture(name);
    cImageEntry* entry = nullptr;
    if (!FindImageByName(name, &entry))
        return false;
    return mImagesByID.emplace(entry->mID, entry).second;
}

bool cImageLibrary::LinkPaletteEntry(const cWQString& name)
{
    cImageEntry* image = nullptr;
    if (!FindImageByName(name, &image))
        return false;
    image->mPictureRect = image->mOpaqueBox;
    image->mSwatchRect = image->mOpaqueBox;
    cPaletteEntry* palette = nullptr;
    if (!FindPaletteEntryByName(name, &palette))
        return false;
    for (int i = 0; i < 3; ++i) {
        cImageEntry* picture = nullptr;
        if (FindImageByName(palette->mPictureNames[i], &picture)) {
            picture->mPictureRect = picture->mOpaqueBox;
            picture->mSwatchRect = picture->mOpaqueBox;
            palette->mPictureIDs[i] = picture->mID;
        }
    }
    palette->mID = image->mID;
    if (mPaletteByID.emplace(palette->mID, palette).second)
        palette->AddRef();
    palette->Release();  // the lookup's reference
    return true;
}

namespace {

void LoadByName(const cWQString& name, cImageLibrary* library, void*) { library->LoadImageByName(name); }
void LinkByName(const cWQString& name, cImageLibrary* library, void*) { library->LinkPaletteEntry(name); }

}  // namespace

bool cImageLibrary::PrepareImagesOfKind(uint32_t kind)
{
    if (kind >= kImageKindCount)
        return false;
    if (kind == kImageKindSwatch)
        return true;
    ForEachImageOfKind(kind, LoadByName, nullptr);
    if (IsPropImageKind(kind))
        ForEachImageOfKind(kind, LinkByName, nullptr);
    return true;
}

void cImageLibrary::ReleaseTextures()
{
    // A picture without a file (a swatch, a custom texture read from a
    // building file) could not be read again: it keeps its texture.
    for (auto& [id, entry] : mImagesByID)
        if (entry->mKind != kImageKindSwatch && entry->mPath.Length() != 0)
            entry->SetTextureImage(nullptr);
}

void cImageLibrary::Clear()
{
    mImagesByID.clear();
    for (cImageEntry* entry : mImages) {
        entry->ReleaseTexture();
        delete entry;
    }
    mImages.clear();
    mImageIndex.clear();
}
