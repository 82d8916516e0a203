#pragma once
// cWQCommandLine: the program's command-line text split once into arguments.
//
// Switches are a prefix character ("/", "-" or "\") and one letter with the
// value glued on (-vSysRAM); named options are a prefix, a name, a colon and
// a value (-flipping:off).

#include <cstdint>
#include <vector>

#include "foundation/com/interface.h"
#include "foundation/text/string_object.h"

inline constexpr KXIID kWQIIDCommandLine{0xA31E539C};  // cWQCommandLine*

class cWQCommandLine : public cKXInterface {
public:
    cWQCommandLine() = default;
    explicit cWQCommandLine(const char* text);
    cWQCommandLine(const cWQCommandLine& other);
    // Copies the arguments and the text; the reference count stays.
    cWQCommandLine& operator=(const cWQCommandLine& other);

    // An unknown id stores null in out and returns false.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    virtual uint32_t GetArgumentCount() const;
    // Index out of range: an empty text.
    virtual const char* GetArgumentText(uint32_t index) const;
    virtual int32_t FindArgument(const cWQStringInterface& text, bool caseSensitive) const;
    virtual int32_t FindArgumentContaining(const cWQStringInterface& text, bool caseSensitive) const;
    // out is written only when the option or switch is found (a bare switch
    // leaves it alone).
    virtual bool GetOptionValue(const cWQStringInterface& name, cWQStringInterface& out, bool stripQuotes) const;
    virtual bool GetSwitchValue(char letter, cWQStringInterface& out, bool stripQuotes) const;
    virtual int32_t FindOption(const cWQStringInterface& name, int32_t start) const;
    virtual int32_t FindSwitch(char letter, int32_t start) const;
    // Both clamp the index to the last argument, then rebuild the text.
    virtual bool InsertArgument(const cWQStringInterface& text, uint32_t index);
    virtual bool RemoveArgument(uint32_t index);
    virtual bool GetCommandLineText(cWQStringInterface& out) const;
    virtual ~cWQCommandLine() = default;
    // Index out of range: the (always empty) spare string.
    virtual const cWQString* GetArgument(uint32_t index) const;

private:
    void RebuildText();

    uint32_t mRefCount = 0;
    std::vector<cWQString> mArguments;
    cWQString mText;
    cWQString mEmpty;
};
