/*
 * Declares a reference-counted list of arguments that callers search, read and edit by index
 * through virtual calls.
 */
#pragma once
// cWQCommandLine: the program's command-line text split once into arguments.

#include <cstdint>
#include <vector>

#include "foundation/interface.h"
#include "foundation/string_object.h"

inline constexpr KXIID kWQIIDCommandLine{0xA31E539C};  // cWQCommandLine*

class cWQCommandLine : public cKXInterface {
public:
    cWQCommandLine() = default;
    explicit cWQCommandLine(const char* text);
    cWQCommandLine(const cWQCommandLine& other);
    cWQCommandLine& operator=(const cWQCommandLine& other);

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // On the usual ABIs virtual functions take their table slots in declaration order, so moving
    // or inserting one breaks callers that were built separately.
    virtual uint32_t GetArgumentCount();
    virtual const char* GetArgumentText(uint32_t index);
    virtual int32_t FindArgument(const cWQStringInterface& text, bool caseSensitive);
    virtual int32_t FindArgumentContaining(const cWQStringInterface& text, bool caseSensitive);
    virtual bool GetOptionValue(const cWQStringInterface& name, cWQStringInterface& out, bool stripQuotes);
    virtual bool GetSwitchValue(char letter, cWQStringInterface& out, bool stripQuotes);
    virtual int32_t FindOption(const cWQStringInterface& name, int32_t start);
    virtual int32_t FindSwitch(char letter, int32_t start);
    virtual bool InsertArgument(const cWQStringInterface& text, uint32_t index);
    virtual bool RemoveArgument(uint32_t index);
    virtual bool GetCommandLineText(cWQStringInterface& out);
    virtual ~cWQCommandLine() = default;
    virtual cWQString* GetArgument(uint32_t index);

private:
    void RebuildText();

    // A plain integer, unlike cKXUnknown's atomic count: threads sharing an object must
    // synchronise AddRef and Release themselves.
    uint32_t mRefCount = 0;
    // Strings are held by value, so inserting or removing one can move the others, and a pointer
    // to an element may not outlive the next edit.
    std::vector<cWQString> mArguments;
    cWQString mText;
    cWQString mEmpty;
};
