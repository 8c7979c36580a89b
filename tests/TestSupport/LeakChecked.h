// tests/TestSupport/LeakChecked.h: whether this build runs the leak checker, for the tests that check
// what it finds. They compile the same code in every build and skip at run time where it is not in.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VANTREL_TEST_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTREL_TEST_LEAK_CHECKED 1
#endif
#endif

#ifdef VANTREL_TEST_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace vantrel::testsupport {

#ifdef VANTREL_TEST_LEAK_CHECKED
inline constexpr bool kLeakChecked = true;
#else
inline constexpr bool kLeakChecked = false;
#endif

/// LeakSanitizer's check of the memory lost so far, which reports it and lets the process go on:
/// nonzero when it found some. Always 0 where the checker is not in (see kLeakChecked).
inline int recoverableLeakCheck() {
#ifdef VANTREL_TEST_LEAK_CHECKED
    return __lsan_do_recoverable_leak_check();
#else
    return 0;
#endif
}

} // namespace vantrel::testsupport

#undef VANTREL_TEST_LEAK_CHECKED
