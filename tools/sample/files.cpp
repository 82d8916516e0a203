/*
 * Writes whole files and builds the little-endian fields that go into them. WriteBytes and
 * WriteText both pass through WriteWhole, which makes the parent folder before it opens the file,
 * and failures come back as false with a message in error.
 */
#include "tools/sample/files.h"

#include <fstream>

#include "foundation/files/byte_order.h"

namespace sample {

namespace fs = std::filesystem;

bool MakeParent(const fs::path& file, std::string* error)
{
    if (file.parent_path().empty())
        return true;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        *error = "cannot make " + file.parent_path().string();
        return false;
    }
    return true;
}

namespace {

bool WriteWhole(const fs::path& path, const char* data, size_t size, std::string* error)
{
    if (!MakeParent(path, error))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    out.close();
    // Checked after the close, which flushes the buffer, so a failed open, write or flush shows up
    // here.
    if (!out) {
        *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    return WriteWhole(path, reinterpret_cast<const char*>(bytes.data()), bytes.size(), error);
}

bool WriteText(const fs::path& path, const std::string& text, std::string* error)
{
    return WriteWhole(path, text.data(), text.size(), error);
}

void PutLE16(std::vector<uint8_t>& out, uint16_t v)
{
    out.resize(out.size() + 2);
    // The pointer is taken after the resize, since growing may move the data.
    KXStoreLE16(out.data() + out.size() - 2, v);
}

void PutLE32(std::vector<uint8_t>& out, uint32_t v)
{
    out.resize(out.size() + 4);
    KXStoreLE32(out.data() + out.size() - 4, v);
}

}  // namespace sample
