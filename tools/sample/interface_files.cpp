/*
 * Joins the picture sources' plans into one list and writes each plan's picture into the interface
 * file it names. A picture is drawn on demand, packed into a 16-bit memory buffer and handed to an
 * image resource, which stores it as a record under the plan's group and instance. The lookups at
 * the end read the same list, so they follow the plans without opening the files.
 */
#include "tools/sample/interface_files.h"

#include <initializer_list>
#include <iterator>

#include "building/files/segment_record.h"
#include "foundation/files/byte_order.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/buffers/pixel_format.h"
#include "resources/kinds/image_resource.h"
#include "resources/store/db_segment_indexed_file.h"
#include "tools/sample/game_files.h"
#include "tools/sample/indexed_files.h"

namespace sample {

namespace {

// The texts must equal the plans' file names exactly, since a plan is matched to its file by
// comparing them.
const char* const kInterfaceFiles[] = {
    "Res/UI/Shared/00640480_MainUI.ixf", kMainFile, kDialogFile, kSystemFile, kControlsFile, kEditorFile,
};

// Every picture, in the order written.
const std::vector<ImagePlan>& AllImages()
{
    // Built once, on first use; the plans are copied out of the shares, and later calls return the
    // same list.
    static const std::vector<ImagePlan> images = [] {
        std::vector<ImagePlan> out;
        for (std::span<const ImagePlan> share :
             {ControlImages(), ScreenImages(), ConstructViewImages(), TabPanelImages()})
            out.insert(out.end(), share.begin(), share.end());
        return out;
    }();
    return images;
}

// An interface picture as the image resource stores it (a 24-bit BMP made
// from a 5:6:5 buffer, which is what the program loads it into).
bool WriteImageRecord(cKXDBSegment* segment, uint32_t group, uint32_t instance, const Picture& picture)
{
    cKXBufferW95* buffer = new cKXBufferW95();
    buffer->AddRef();
    // Lock is tried only after Init succeeds, and the unlock below runs only when both did.
    bool ok = buffer->Init(uint32_t(picture.width), uint32_t(picture.height), cKXPixelFormat(kKXPixelFormat565),
                           nullptr, 0, kKXMemorySystem, 0) &&
              buffer->Lock(kKXLockPixels);
    if (ok) {
        uint8_t* bits = static_cast<uint8_t*>(buffer->GetBits());
        const uint32_t pitch = buffer->GetPitch();
        ok = bits != nullptr;
        // Rows are pitch bytes apart, which may be more than width times two. With a pitch of 16,
        // pixel (3, 2) starts at byte 2 * 16 + 3 * 2 = 38.
        for (int32_t y = 0; ok && y < picture.height; ++y)
            for (int32_t x = 0; x < picture.width; ++x)
                KXStoreLE16(bits + size_t(y) * pitch + size_t(x) * 2, To565(picture.At(x, y)));
        buffer->Unlock(kKXLockPixels);
    }
    if (ok) {
        cKXImageResource* image = new cKXImageResource();
        image->AddRef();
        image->SetBuffer(buffer);
        cSegmentRecord record(segment, cKXResKey{kORBResTypeBuffer, group, instance},
                              cSegmentRecord::Mode::kCreate);
        // The order matters: the record must have opened before the image is written to it, and it
        // is committed only after a successful write.
        ok = record && image->Write(record.Record(), kKXImageFormBMP24) && record.Commit();
        image->Release();
    }
    buffer->Release();
    return ok;
}

}  // namespace

bool WriteInterfaceFiles(const std::filesystem::path& root, SampleGameFileCounts& n, std::string* error)
{
    for (const char* name : kInterfaceFiles) {
        // One pass over all plans for each file, so a file's records keep the order of the list.
        // The first record that fails ends the fill, and the file is still closed.
        const bool ok = WriteIndexedFile(root / name, error, [&](cKXDBSegmentIndexedFile* file) {
            for (const ImagePlan& plan : AllImages()) {
                if (std::string(plan.file) != name)
                    continue;
                if (!WriteImageRecord(file, plan.group, plan.instance, plan.draw()))
                    return false;
                ++n.images;
            }
            return true;
        });
        if (!ok)
            return false;
        // Counted only once the file is closed, while the images count rises with each record.
        ++n.interfaceFiles;
    }
    return true;
}

}  // namespace sample

using namespace sample;

const std::vector<std::string>& SampleInterfaceFilePaths()
{
    static const std::vector<std::string> paths(std::begin(kInterfaceFiles), std::end(kInterfaceFiles));
    return paths;
}

const std::vector<SampleInterfaceImage>& SampleInterfaceImages()
{
    // The plans hold no sizes, so every picture is drawn once here to learn them; the result is
    // kept for later calls.
    static const std::vector<SampleInterfaceImage> images = [] {
        std::vector<SampleInterfaceImage> out;
        for (const ImagePlan& plan : AllImages()) {
            const Picture p = plan.draw();
            out.push_back({plan.group, plan.instance, p.width, p.height});
        }
        return out;
    }();
    return images;
}

std::vector<uint32_t> SampleInterfacePixels(uint32_t group, uint32_t instance)
{
    // Draws the picture anew on each call; the first plan with the key is the one used.
    for (const ImagePlan& plan : AllImages())
        if (plan.group == group && plan.instance == instance)
            return plan.draw().rgb;
    return {};
}
