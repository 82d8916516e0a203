/*
 * Keeps one building's descriptive record as a reference-counted object behind getters and
 * setters. Text leaves through CopyOut, which hands the caller a string object of its own, and
 * enters through AssignText, which assigns the characters into the field. The count starts at 0,
 * so an info made with new needs an AddRef or a successful QueryInterface before its first
 * Release.
 */
#include "building/files/building_info.h"

cBuildingInfo::cBuildingInfo(const cBuildingInfo& other) : cBuildingInfoInterface()
{
    *this = other;
}

// Copies the fields, never the count: a copy is a new object.
cBuildingInfo& cBuildingInfo::operator=(const cBuildingInfo& other)
{
    if (this == &other)
        return *this;
    // The target keeps its own mRefCount, so references already held on it stay balanced after the
    // assignment.
    mPlotSize = other.mPlotSize;
    mText1 = other.mText1;
    mText2 = other.mText2;
    mText3 = other.mText3;
    mNumberA = other.mNumberA;
    for (int i = 0; i < 4; ++i)
        mSettings[i] = other.mSettings[i];
    mNumberB = other.mNumberB;
    mBuildingID = other.mBuildingID;
    mRegistrationCode = other.mRegistrationCode;
    return *this;
}

bool cBuildingInfo::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid != kKXIIDUnknown && iid != kIIDBuildingInfo)
        return false;
    *out = this;
    // This reference belongs to the caller, who gives it back with Release.
    AddRef();
    return true;
}

uint32_t cBuildingInfo::AddRef()
{
    return ++mRefCount;
}

uint32_t cBuildingInfo::Release()
{
    // Tested before the decrement, so a count of 0 ends the object as 1 does instead of wrapping
    // to 0xFFFFFFFF. From 2 the call answers 1 and the object stays.
    if (mRefCount <= 1) {
        delete this;
        return 0;
    }
    return --mRefCount;
}

uint8_t cBuildingInfo::GetLotSize()
{
    return mPlotSize;
}

bool cBuildingInfo::CopyOut(const cWQString& text, cWQStringInterface** out)
{
    if (out == nullptr)
        return false;
    cWQString* copy = new cWQString(text);
    copy->AddRef();
    *out = copy;
    return true;
}

bool cBuildingInfo::GetString1(cWQStringInterface** out)
{
    return CopyOut(mText1, out);
}

bool cBuildingInfo::GetString2(cWQStringInterface** out)
{
    return CopyOut(mText2, out);
}

bool cBuildingInfo::GetString3(cWQStringInterface** out)
{
    return CopyOut(mText3, out);
}

uint32_t cBuildingInfo::GetNumberA()
{
    return mNumberA;
}

// out must not be null: it is written without a test, unlike in the text getters, and the answer
// is always true.
bool cBuildingInfo::GetBuildingID(uint32_t* out)
{
    *out = mBuildingID;
    return true;
}

bool cBuildingInfo::GetRegistrationCode(cWQStringInterface** out)
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    return CopyOut(mRegistrationCode, out);
}

void cBuildingInfo::SetLotSize(uint8_t size)
{
    mPlotSize = size;
}

// Takes Length() units from Data() and no reference on text, so the caller still owns its string.
static bool AssignText(cWQString& field, const cWQStringInterface* text)
{
    if (text == nullptr)
        return false;
    field.Assign(text->Data(), text->Length());
    return true;
}

bool cBuildingInfo::SetString1(const cWQStringInterface* text)
{
    return AssignText(mText1, text);
}

bool cBuildingInfo::SetString2(const cWQStringInterface* text)
{
    return AssignText(mText2, text);
}

bool cBuildingInfo::SetString3(const cWQStringInterface* text)
{
    return AssignText(mText3, text);
}

void cBuildingInfo::SetNumberA(uint32_t value)
{
    mNumberA = value;
}

void cBuildingInfo::SetBuildingID(const uint32_t* id)
{
    mBuildingID = *id;
}

bool cBuildingInfo::GetNumberB(uint32_t* out)
{
    *out = mNumberB;
    return true;
}

void cBuildingInfo::SetNumberB(uint32_t value)
{
    mNumberB = value;
}

// All four pointers are written without a test, so each must be valid.
bool cBuildingInfo::GetFlags(uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d)
{
    *a = mSettings[0];
    *b = mSettings[1];
    *c = mSettings[2];
    *d = mSettings[3];
    return true;
}

// The arguments land in mSettings in order, so a is the byte that picks the base layer's style.
void cBuildingInfo::SetFlags(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    mSettings[0] = a;
    mSettings[1] = b;
    mSettings[2] = c;
    mSettings[3] = d;
}

void cBuildingInfo::SetRegistrationCode(const cWQStringInterface* text)
{
    // The result is dropped: a null text leaves the old code in place and the caller is not told.
    AssignText(mRegistrationCode, text);
}
