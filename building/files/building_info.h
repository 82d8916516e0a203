#pragma once
// cBuildingInfo: a building file's info record in memory: plot size class,
// three texts, two numbers, four setting bytes, the building id and the
// registration-code text. Most live on the stack (never counted); the ones
// handed out by reference get their first reference from their creator.

#include <cstdint>

#include "foundation/com/interface.h"
#include "foundation/text/string_object.h"

inline constexpr KXIID kIIDBuildingInfo{0x255969CC};  // cBuildingInfo*

// The read side, as callers outside the building library see it.
class cBuildingInfoInterface : public cKXInterface {
public:
    virtual uint8_t GetLotSize() = 0;
    // Text getters: a new string with one reference for the caller.
    virtual bool GetString1(cWQStringInterface** out) = 0;
    virtual bool GetString2(cWQStringInterface** out) = 0;
    virtual bool GetString3(cWQStringInterface** out) = 0;
    virtual uint32_t GetNumberA() = 0;
    virtual bool GetBuildingID(uint32_t* out) = 0;
    virtual bool GetRegistrationCode(cWQStringInterface** out) = 0;

protected:
    ~cBuildingInfoInterface() = default;
};

class cBuildingInfo : public cBuildingInfoInterface {
public:
    // The setting bytes of a new info: the first picks the base layer's
    // style.
    static constexpr uint8_t kDefaultSettings[4] = {2, 0, 28, 0};

    cBuildingInfo() = default;
    cBuildingInfo(const cBuildingInfo& other);
    cBuildingInfo& operator=(const cBuildingInfo& other);

    // 1 and kIIDBuildingInfo give this object; other ids leave out alone.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // Destroys the object when the count reaches 0.
    uint32_t Release() override;
    uint8_t GetLotSize() override;
    bool GetString1(cWQStringInterface** out) override;
    bool GetString2(cWQStringInterface** out) override;
    bool GetString3(cWQStringInterface** out) override;
    uint32_t GetNumberA() override;
    bool GetBuildingID(uint32_t* out) override;
    // *out is null before the copy is made.
    bool GetRegistrationCode(cWQStringInterface** out) override;
    virtual void SetLotSize(uint8_t size);
    // Null leaves the text and answers false.
    virtual bool SetString1(const cWQStringInterface* text);
    virtual bool SetString2(const cWQStringInterface* text);
    virtual bool SetString3(const cWQStringInterface* text);
    virtual void SetNumberA(uint32_t value);
    virtual void SetBuildingID(const uint32_t* id);
    virtual bool GetNumberB(uint32_t* out);
    virtual void SetNumberB(uint32_t value);
    virtual bool GetFlags(uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d);
    virtual void SetFlags(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
    virtual void SetRegistrationCode(const cWQStringInterface* text);
    virtual ~cBuildingInfo() = default;

    // Direct reads for our own code.
    uint8_t LotSize() const { return mPlotSize; }
    const cWQString& Text1() const { return mText1; }
    const cWQString& Text2() const { return mText2; }
    const cWQString& Text3() const { return mText3; }
    const cWQString& RegistrationCode() const { return mRegistrationCode; }
    uint32_t GetRefCount() const { return mRefCount; }

private:
    static bool CopyOut(const cWQString& text, cWQStringInterface** out);

    uint8_t mPlotSize = 0;
    cWQString mText1;
    cWQString mText2;
    cWQString mText3;
    uint32_t mNumberA = 0;
    uint8_t mSettings[4] = {kDefaultSettings[0], kDefaultSettings[1], kDefaultSettings[2], kDefaultSettings[3]};
    uint32_t mNumberB = 0;
    // Not atomic: main thread only.
    uint32_t mRefCount = 0;
    uint32_t mBuildingID = 0;
    cWQString mRegistrationCode;
};
