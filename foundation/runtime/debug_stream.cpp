/*
 * Serves the console's interfaces, splits typed lines into words and runs the commands they name.
 * All printing here ends in the virtual WriteText, which is empty in this class, so text is kept
 * only when a derived class replaces it and fills mLines. The commands are plain pointers in the
 * order they were added, owned by whoever added them, and must be removed before they are
 * destroyed.
 */
#include "foundation/runtime/debug_stream.h"

#include <algorithm>

#include "foundation/files/file.h"

cKXDebugStream::cKXDebugStream(KXSID serviceId, int32_t priority) : cKXSystemWithTable(serviceId, priority) {}

cKXDebugStream::~cKXDebugStream() = default;

bool cKXDebugStream::QueryInterface(KXIID iid, void** out)
{
    // The casts matter: each interface is a different base or member with its own address, so this
    // pointer cannot simply be stored as it is.
    if (iid == kKXIIDDebugConsole) {
        *out = static_cast<cKXDebugConsole*>(this);
    } else if (iid == kKXIIDDebugCommandRegistry) {
        *out = static_cast<cKXDebugCommandRegistry*>(this);
    } else if (iid == kWQIIDOutStream) {
        *out = static_cast<cWQOutStream*>(&mTextStream);
    } else {
        return cKXSystemWithTable::QueryInterface(iid, out);
    }
    AddRef();
    return true;
}

uint32_t cKXDebugStream::SplitWords(const char* text, std::vector<cWQString>& words)
{
    cWQAutoLock lock(mLock.mCriticalSection);
    uint32_t count = 0;
    if (text == nullptr)
        return 0;
    const char* p = text;
    while (*p != 0) {
        while (*p == ' ')
            ++p;
        const char* start = p;
        while (*p != 0 && *p != ' ')
            ++p;
        // Words are added behind those already in the vector, but only new ones are counted.
        // Leading, doubled and trailing spaces give no empty words: " a  bc " gives "a" and "bc"
        // and returns 2. A tab does not separate words.
        if (p != start) {
            words.emplace_back(start, static_cast<uint32_t>(p - start));
            ++count;
        }
    }
    return count;
}

void cKXDebugStream::ShowHelp(const char* name)
{
    cWQAutoLock lock(mLock.mCriticalSection);
    cWQString text;
    if (name == nullptr || *name == 0) {
        static const char kStars[] = "\n***************************\n";
        WriteText(kStars);
        WriteText("Current Commands:\n");
        for (cKXDebugCommand* command : mCommands) {
            text.Sprintf("%s - usage: %s", command->Name().CStr(), command->Usage().CStr());
            WriteText(text.CStr());
        }
        WriteText(kStars);
        return;
    }
    for (cKXDebugCommand* command : mCommands) {
        // The search goes on after a hit, since several commands may share a name.
        if (command->Name() == name) {
            text.Sprintf("%s - usage: %s", command->Name().CStr(), command->Usage().CStr());
            WriteText(text.CStr());
        }
    }
}

void cKXDebugStream::WriteString(const cWQStringInterface& text)
{
    WriteText(text.CStr());
}

cWQOutStream& cKXDebugStream::PrintString(const cWQStringInterface& text)
{
    WriteString(text);
    return mTextStream;
}

cWQOutStream& cKXDebugStream::PrintText(const char* text)
{
    WriteText(text);
    return mTextStream;
}

void cKXDebugStream::AddCommand(cKXDebugCommand* command)
{
    // Duplicates are not looked for: a command added twice runs twice, while RemoveCommand takes
    // out all its entries at once.
    mCommands.push_back(command);
}

void cKXDebugStream::RemoveCommand(cKXDebugCommand* command)
{
    mCommands.erase(std::remove(mCommands.begin(), mCommands.end(), command), mCommands.end());
}

void cKXDebugStream::ExecuteLine(const char* text)
{
    std::vector<cWQString> words;
    if (SplitWords(text, words) == 0)
        return;
    // Only the first word counts, so "help me" lists the commands too, and a command named help is
    // not reached from here.
    if (words[0] == "help" || words[0] == "Help") {
        for (cKXDebugCommand* command : mCommands) {
            cWQString line(command->Name());
            line.AppendCString(" ");
            line.AppendCString(command->Usage().CStr());
            line.AppendCString("\n");
            WriteText(line.CStr());
        }
        return;
    }
    // A command may remove itself or others while it runs: walk by index
    // over the array as it stands.
    for (size_t i = 0; i < mCommands.size(); ++i) {
        // The pointer is not used again after Execute returns, because the command may have
        // removed and destroyed itself. Commands added meanwhile go to the end and are still
        // reached.
        cKXDebugCommand* command = mCommands[i];
        if (command->Name() == words[0])
            command->Execute(text);
    }
}

bool cKXDebugStream::SaveToFile(const cWQStringInterface& path)
{
    cWQFile file(path);
    if (!file.Open(kWQFileWrite, kWQFileOpenAlways, kWQFileShareRead))
        return false;
    // Writing from a copy keeps the lock free during the file work. A failed write ends the loop,
    // but the result is still true.
    const std::deque<cWQString> lines = Lines();
    for (const cWQString& line : lines) {
        // Each line is written with its own length, however long it is.
        if (!file.Write(line.Data(), line.Length()) || !file.Write("\n", 1))
            break;
    }
    file.Close();
    return true;
}

std::deque<cWQString> cKXDebugStream::Lines()
{
    cWQAutoLock lock(mLock.mCriticalSection);
    return mLines;
}
