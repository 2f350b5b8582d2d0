// The fixed clock of the date and opening tests.
//
// Tests set it with platform_test_set_clock, so that a path with date macros
// expands the same on every run: 09:05:02 on Monday 7 March 1994.

#ifndef KOB_TESTING_TEST_CLOCK_H_
#define KOB_TESTING_TEST_CLOCK_H_

#include "platform/platform.h"

// Monday 7 March 1994, 09:05:02 local time: "Mon Mar 07 09:05:02 1994".
inline constexpr PlatformTime kTestMonday{.Year = 1994,
                                          .Month = 3,
                                          .Day = 7,
                                          .Weekday = 1,
                                          .Hour = 9,
                                          .Minute = 5,
                                          .Second = 2};

#endif  // KOB_TESTING_TEST_CLOCK_H_
