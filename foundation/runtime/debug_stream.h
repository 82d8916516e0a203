#pragma once
// cKXDebugStream: the debug console without its window. A text sink that
// keeps the program's diagnostic output as lines (the derived console stores
// them), and a small command server: owners add named commands, and a typed
// line runs every command whose name is its first word. Through its text
// stream it serves as the framework's standard output streams.

#include <cstdint>
#include <deque>
#include <vector>

#include "foundation/files/byte_streams.h"
#include "foundation/com/framework.h"
#include "foundation/text/string_object.h"
#include "foundation/com/system.h"
#include "foundation/runtime/threads.h"

// kKXIIDDebugConsole (framework.h) gives the cKXDebugConsole*.
inline constexpr KXIID kKXIIDDebugCommandRegistry{0x05401541};  // cKXDebugCommandRegistry*

// The base of every console command: a name, a usage text, and what a typed
// line starting with the name does.
class cKXDebugCommand {
public:
    cKXDebugCommand(const char* name, const char* usage) : mName(name), mUsage(usage) {}
    cKXDebugCommand(const cKXDebugCommand&) = delete;
    cKXDebugCommand& operator=(const cKXDebugCommand&) = delete;

    virtual void GetName(cWQStringInterface& out) { out.AssignString(mName); }
    virtual void GetUsage(cWQStringInterface& out) { out.AssignString(mUsage); }
    // The whole typed line.
    virtual void Execute(const char*) {}
    virtual ~cKXDebugCommand() = default;

    const cWQString& Name() const { return mName; }
    const cWQString& Usage() const { return mUsage; }

private:
    cWQString mName;
    cWQString mUsage;
};

class cKXDebugConsole : public cKXInterface {
public:
    virtual void WriteString(const cWQStringInterface& text) = 0;
    virtual void WriteText(const char* text) = 0;
    virtual cWQOutStream& PrintString(const cWQStringInterface& text) = 0;
    virtual cWQOutStream& PrintText(const char* text) = 0;
    // No reference is held: an owner removes its command before destroying it.
    virtual void AddCommand(cKXDebugCommand* command) = 0;
    virtual void RemoveCommand(cKXDebugCommand* command) = 0;
    virtual void ExecuteLine(const char* text) = 0;
    virtual bool SaveToFile(const cWQStringInterface& path) = 0;
};

class cKXDebugCommandRegistry : public cKXInterface {
public:
    virtual void AddCommand(cKXDebugCommand* command) = 0;
    virtual void RemoveCommand(cKXDebugCommand* command) = 0;
    virtual void ExecuteLine(const char* text) = 0;
};

// The system table (0x6c) goes on with the console's two operations.
class cKXDebugStreamSystemInterface : public cKXSystemInterface {
public:
    virtual void ShowHelp(const char* name) = 0;
    virtual uint32_t SplitWords(const char* text, std::vector<cWQString>& words) = 0;

protected:
    ~cKXDebugStreamSystemInterface() = default;
};

class cKXDebugStream : public cKXSystemWithTable<cKXDebugStreamSystemInterface>,
                       public cKXDebugConsole,
                       public cKXDebugCommandRegistry {
public:
    cKXDebugStream(KXSID serviceId, int32_t priority);
    ~cKXDebugStream() override;

    // kKXIIDDebugConsole, kKXIIDDebugCommandRegistry and kWQIIDOutStream give
    // the three interfaces; everything else is the system's.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    // The console lives as long as the process: Release only counts down.
    uint32_t Release() override { return KXStaticRelease(); }
    bool Init() override { return true; }
    bool Shutdown() override { return true; }
    bool OnSlowTick(uint32_t) override { return true; }
    bool OnTick(uint32_t) override { return true; }
    bool Install() override { return true; }
    // Null or empty: every command between two asterisk lines; else the
    // commands of that name.
    void ShowHelp(const char* name) override;
    // Cuts at single spaces; appends the words and returns their number.
    uint32_t SplitWords(const char* text, std::vector<cWQString>& words) override;

    // cKXDebugConsole
    void WriteString(const cWQStringInterface& text) override;
    void WriteText(const char*) override {}
    cWQOutStream& PrintString(const cWQStringInterface& text) override;
    cWQOutStream& PrintText(const char* text) override;
    void AddCommand(cKXDebugCommand* command) override;
    void RemoveCommand(cKXDebugCommand* command) override;
    void ExecuteLine(const char* text) override;
    // Writes over the file from its start (an existing longer file keeps its
    // tail); false only when the file cannot be opened.
    bool SaveToFile(const cWQStringInterface& path) override;

    cWQOutStream& TextStream() { return mTextStream; }
    // The kept lines, oldest first; for the console and for tests.
    std::deque<cWQString> Lines();
    size_t CommandCount() const { return mCommands.size(); }

protected:
    // Every value written ends up as text in the console's WriteText; its
    // references are the console's.
    class cTextStream : public cWQTextOutStream {
    public:
        explicit cTextStream(cKXDebugStream& owner) : mOwner(owner) {}
        bool QueryInterface(KXIID iid, void** out) override { return mOwner.QueryInterface(iid, out); }
        uint32_t AddRef() override { return mOwner.AddRef(); }
        uint32_t Release() override { return mOwner.Release(); }
        void ReservedCall() override {}
        void PutCString(const char* text) override { mOwner.WriteText(text); }
        void PutString(const cWQStringInterface& text) override { mOwner.WriteString(text); }

    private:
        cKXDebugStream& mOwner;
    };

    cTextStream mTextStream{*this};
    cWQLock mLock;
    std::deque<cWQString> mLines;
    std::vector<cKXDebugCommand*> mCommands;
};
