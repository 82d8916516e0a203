#pragma once
// Whether the test is built with the address sanitizer, whose allocator
// takes no allocator settings, holds freed blocks back and maps a shadow of
// its own: memory figures and limits tell nothing there.

namespace travonel_test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace travonel_test
