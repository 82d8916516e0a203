/*
 * Supplies the fallback bodies that a derived buffer inherits for whatever it does not override;
 * QueryInterface, AddRef and Release have none here, since the class declares them pure. The
 * bodies ignore their arguments, keep no state and call nothing, so they need no set-up and no
 * order of calls. Where a method has an out pointer, the target keeps its old value, so a caller
 * must test the result, or give the variable a value beforehand, before reading it. A false from
 * here looks the same as a false from an override that tried and failed.
 */
#include "graphics/buffers/buffer.h"

// Operations a kind of buffer does not offer answer false, 0 or null.

bool cKXBuffer::Init(uint32_t, uint32_t, cKXPixelFormat, cKXPalette*, uint32_t, uint32_t, uint8_t)
{
    return false;
}

bool cKXBuffer::Shutdown()
{
    return false;
}

bool cKXBuffer::RestoreContents()
{
    return false;
}

bool cKXBuffer::Free()
{
    return false;
}

// A refusal means no lock is held, so the caller has nothing to unlock and no pixels to touch.
// BlitRotated90 and RotateCore return false at this point, before they read the source.
bool cKXBuffer::Lock(uint32_t)
{
    return false;
}

bool cKXBuffer::Unlock(uint32_t)
{
    return false;
}

bool cKXBuffer::IsLocked()
{
    return false;
}

bool cKXBuffer::LockSecond(uint32_t)
{
    return false;
}

bool cKXBuffer::UnlockSecond(uint32_t)
{
    return false;
}

bool cKXBuffer::IsSecondLocked()
{
    return false;
}

bool cKXBuffer::CheckReady()
{
    return false;
}

uint32_t cKXBuffer::GetWidth()
{
    return 0;
}

uint32_t cKXBuffer::GetHeight()
{
    return 0;
}

// With no result to test, a caller cannot see that the rectangle was left alone, so it should hold
// usable values beforehand.
void cKXBuffer::GetRect(cKXRect*)
{
}

// A buffer used as a clipping target has to override this: cKXBufferW95::ClipStretchRects copies
// the target's rectangle through the pointer it gets.
const cKXRect* cKXBuffer::GetRectPtr()
{
    return nullptr;
}

uint32_t cKXBuffer::GetMemorySize()
{
    return 0;
}

// Nothing is written through the argument, so null must not be read as "stored in out".
cKXPixelFormat* cKXBuffer::GetPixelFormat(cKXPixelFormat*)
{
    return nullptr;
}

cKXPixelFormat* cKXBuffer::GetPixelFormatOut(cKXPixelFormat*)
{
    return nullptr;
}

cKXPalette* cKXBuffer::GetPalette()
{
    return nullptr;
}

// The palette passed in is dropped. Null is also what a buffer with no earlier palette could
// return, so the result does not show whether the change was taken.
cKXPalette* cKXBuffer::SetPalette(cKXPalette*)
{
    return nullptr;
}

// 0 matches neither 8 nor 16, so the depth tests of the rotations and alpha blits in cKXBufferW95
// treat such a source as one they cannot draw.
uint32_t cKXBuffer::GetBitsPerPixel()
{
    return 0;
}

uint32_t cKXBuffer::GetBytesPerPixel()
{
    return 0;
}

bool cKXBuffer::GetSurfaceMemoryFlag()
{
    return false;
}

uint8_t cKXBuffer::IsTextureSurface()
{
    return 0;
}

uint32_t* cKXBuffer::GetSecondDepth(uint32_t*)
{
    return nullptr;
}

bool cKXBuffer::HasSecondSurface()
{
    return false;
}

bool cKXBuffer::ClearToColor(uint32_t, const cKXRect*)
{
    return false;
}

bool cKXBuffer::FillRectLTRB(uint32_t, int32_t, int32_t, int32_t, int32_t, const cKXRect*)
{
    return false;
}

bool cKXBuffer::FillRect(uint32_t, const cKXRect*, const cKXRect*)
{
    return false;
}

bool cKXBuffer::ClearDirect(uint32_t)
{
    return false;
}

bool cKXBuffer::FillRectDirectLTRB(uint32_t, int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

bool cKXBuffer::FillRectDirect(uint32_t, const cKXRect*)
{
    return false;
}

bool cKXBuffer::ClearSecond(uint32_t)
{
    return false;
}

bool cKXBuffer::FillSecondRect(uint32_t, const cKXRect*)
{
    return false;
}

void cKXBuffer::FrameRect(const cKXRect*, uint32_t, int32_t)
{
}

void cKXBuffer::FrameRectInclusive(const cKXRect*, uint32_t, int32_t)
{
}

bool cKXBuffer::FloodFill(int32_t, int32_t, uint32_t)
{
    return false;
}

bool cKXBuffer::FloodFillUnbounded(int32_t, int32_t, uint32_t)
{
    return false;
}

bool cKXBuffer::BoundaryFill(int32_t, int32_t, uint32_t, uint32_t)
{
    return false;
}

bool cKXBuffer::BoundaryFillUnbounded(int32_t, int32_t, uint32_t, uint32_t)
{
    return false;
}

// Blit methods read false as no pair of rectangles left to draw. BlitTo, FillRect and AlphaBlit in
// cKXBufferW95 stop at that answer without drawing.
bool cKXBuffer::ClipBlitRects(cKXBuffer*, cKXRect*, cKXRect*, const cKXRect*)
{
    return false;
}

bool cKXBuffer::ClipStretchRects(cKXBuffer*, cKXRect*, cKXRect*, const cKXRect*, float*, float*)
{
    return false;
}

// 0 is a possible pixel value too, so it cannot serve as a sign of failure.
uint32_t cKXBuffer::GetPixel(int32_t, int32_t)
{
    return 0;
}

void cKXBuffer::SetPixel(int32_t, int32_t, uint32_t)
{
}

void cKXBuffer::BlendPixel(int32_t, int32_t, uint32_t, float)
{
}

uint32_t cKXBuffer::GetSecondPixel(int32_t, int32_t)
{
    return 0;
}

void cKXBuffer::SetSecondPixel(int32_t, int32_t, uint32_t)
{
}

// Without an override the key is lost and IsColorKeyed goes on answering false, so pixels the
// caller wanted skipped are copied.
void cKXBuffer::SetColorKey(uint32_t)
{
}

// False makes KeyOf stop before it asks for the key value, so rotations and alpha blits from such
// a source run without a key test.
bool cKXBuffer::IsColorKeyed()
{
    return false;
}

bool cKXBuffer::IsTransparentAt(int32_t, int32_t)
{
    return false;
}

bool cKXBuffer::GetColorKeyValue(uint32_t*)
{
    return false;
}

void cKXBuffer::ClearColorKey()
{
}

void cKXBuffer::SetBlitFlags(uint32_t)
{
}

void cKXBuffer::ClearBlitFlags()
{
}

void cKXBuffer::SetColorKeyRecord(const cKXColorKeyRecord*)
{
}

cKXColorKeyRecord* cKXBuffer::GetColorKeyPtr()
{
    return nullptr;
}

void cKXBuffer::GetColorKeyRecord(cKXColorKeyRecord*)
{
}

bool cKXBuffer::DrawLine(int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t)
{
    return false;
}

bool cKXBuffer::DrawLineUnclipped(int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t)
{
    return false;
}

bool cKXBuffer::DrawBlendLine(int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, float)
{
    return false;
}

bool cKXBuffer::DrawBlendLineUnclipped(int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, float)
{
    return false;
}

bool cKXBuffer::DrawCircleClipped(int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t)
{
    return false;
}

bool cKXBuffer::DrawCircle(int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t)
{
    return false;
}

bool cKXBuffer::FillCircleClipped(int32_t, int32_t, int32_t, int32_t, uint32_t)
{
    return false;
}

bool cKXBuffer::FillCircle(int32_t, int32_t, int32_t, int32_t, uint32_t)
{
    return false;
}

// No reference is handed over and the caller's pointer is not set to null, so it may be used or
// released only after a true.
bool cKXBuffer::CreateCompatible(cKXBuffer**, uint32_t)
{
    return false;
}

bool cKXBuffer::BlitKeyed(cKXBuffer*, const cKXRect*, const cKXRect*, const cKXColorKeyRecord*)
{
    return false;
}

bool cKXBuffer::Blit(cKXBuffer*, const cKXRect*, const cKXRect*, const cKXRect*)
{
    return false;
}

bool cKXBuffer::BlitUnclippedKeyed(cKXBuffer*, const cKXRect*, const cKXRect*, const cKXColorKeyRecord*)
{
    return false;
}

bool cKXBuffer::BlitUnclipped(cKXBuffer*, const cKXRect*, const cKXRect*)
{
    return false;
}

bool cKXBuffer::StretchBlitKeyed(cKXBuffer*, const cKXRect*, const cKXRect*, const cKXColorKeyRecord*)
{
    return false;
}

bool cKXBuffer::StretchBlit(cKXBuffer*, const cKXRect*, const cKXRect*, const cKXRect*)
{
    return false;
}

bool cKXBuffer::StretchBlitUnclippedKeyed(cKXBuffer*, const cKXRect*, const cKXRect*, const cKXColorKeyRecord*)
{
    return false;
}

bool cKXBuffer::StretchBlitUnclipped(cKXBuffer*, const cKXRect*, const cKXRect*)
{
    return false;
}

bool cKXBuffer::CopySecondSurface(cKXBuffer*, uint32_t)
{
    return false;
}

bool cKXBuffer::BlitTo(cKXBuffer*, const cKXRect*, const cKXRect*, const cKXRect*)
{
    return false;
}

bool cKXBuffer::BlitToUnclipped(cKXBuffer*, const cKXRect*, const cKXRect*)
{
    return false;
}

bool cKXBuffer::StretchBlitTo(cKXBuffer*, const cKXRect*, const cKXRect*, const cKXRect*)
{
    return false;
}

bool cKXBuffer::StretchBlitToUnclipped(cKXBuffer*, const cKXRect*, const cKXRect*)
{
    return false;
}

bool cKXBuffer::CopyFrom(cKXBuffer*)
{
    return false;
}

bool cKXBuffer::CopySecondFrom(cKXBuffer*)
{
    return false;
}

bool cKXBuffer::TileBlit(cKXBuffer*, const cKXRect*, const cKXRect*, int32_t, int32_t, const cKXRect*)
{
    return false;
}

bool cKXBuffer::TileBlitUnclipped(cKXBuffer*, const cKXRect*, const cKXRect*, int32_t, int32_t)
{
    return false;
}

bool cKXBuffer::FrameBlit(cKXBuffer*, const cKXRect*, const cKXRect*, uint8_t)
{
    return false;
}

bool cKXBuffer::BlitRotated90(cKXBuffer*, const cKXRect*, const int32_t*, uint32_t, uint32_t)
{
    return false;
}

bool cKXBuffer::BlitRotated(cKXBuffer*, const cKXRect*, const cKXRect*, float, const cKXRect*)
{
    return false;
}

bool cKXBuffer::BlitRotatedScaled(cKXBuffer*, const cKXRect*, const cKXRect*, float, float, const cKXRect*)
{
    return false;
}

bool cKXBuffer::AlphaBlit(cKXBuffer*, const cKXRect*, const int32_t*, float, const cKXRect*)
{
    return false;
}

bool cKXBuffer::AlphaBlitUnclipped(cKXBuffer*, const cKXRect*, const cKXRect*, float)
{
    return false;
}

bool cKXBuffer::ReservedCall(uint32_t, uint32_t)
{
    return false;
}

bool cKXBuffer::AlphaBlitAt(cKXBuffer*, const cKXRect*, const int32_t*, float, const cKXRect*)
{
    return false;
}

bool cKXBuffer::AlphaBlitUnclippedAt(cKXBuffer*, const cKXRect*, const cKXRect*, float)
{
    return false;
}

bool cKXBuffer::FadeRectChecked(uint32_t, const cKXRect*, float, const cKXRect*)
{
    return false;
}

bool cKXBuffer::FadeRect(uint32_t, const cKXRect*, float)
{
    return false;
}

bool cKXBuffer::DrawBevel(const cKXRect*, uint32_t, uint8_t, uint8_t)
{
    return false;
}

bool cKXBuffer::DrawBevelRGB(const cKXRect*, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t)
{
    return false;
}

// 0 is also the pixel of black in a plain RGB format, so the result does not tell the two cases
// apart.
uint32_t cKXBuffer::RGBToPixel(uint8_t, uint8_t, uint8_t)
{
    return 0;
}

bool cKXBuffer::RGBToPixelOut(uint16_t*, uint8_t, uint8_t, uint8_t)
{
    return false;
}

bool cKXBuffer::PixelToRGB(uint16_t, uint8_t*, uint8_t*, uint8_t*)
{
    return false;
}

bool cKXBuffer::ConvertPixel(uint16_t*, uint32_t, uint32_t)
{
    return false;
}

bool cKXBuffer::ConvertFormat(uint32_t, uint32_t)
{
    return false;
}

// Callers have to test the pointer before they call through it.
KXPackFunction cKXBuffer::GetPackFunction()
{
    return nullptr;
}

KXUnpackFunction cKXBuffer::GetUnpackFunction()
{
    return nullptr;
}

// Null says that there is no pixel memory to walk, whatever GetPitch returns.
void* cKXBuffer::GetBits()
{
    return nullptr;
}

uint32_t cKXBuffer::GetPitch()
{
    return 0;
}

void* cKXBuffer::GetSecondBits()
{
    return nullptr;
}

uint32_t cKXBuffer::GetSecondPitch()
{
    return 0;
}

void cKXBuffer::SetRestoreMode(uint32_t)
{
}

void cKXBuffer::SetRestoreCallback(KXBufferRestoreCallback, uintptr_t, uint32_t)
{
}

bool cKXBuffer::SaveContents()
{
    return false;
}

// The answer is -1 and not 0, because 0 would say that the two buffers have no differing pixels.
int32_t cKXBuffer::CountDifferentPixels(cKXBuffer*)
{
    return -1;
}

// Here too 0 would claim a match, so the failure value is -1.
int32_t cKXBuffer::CountDifferentSecondPixels(cKXBuffer*)
{
    return -1;
}
