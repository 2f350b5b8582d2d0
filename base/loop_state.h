// The main loop's states: what the loop does next.
//
// The loop starts at kLoopBuild; dispatch_menu returns the state that
// follows one showing of the menu.

#ifndef KOB_BASE_LOOP_STATE_H_
#define KOB_BASE_LOOP_STATE_H_

#include <stdint.h>

inline constexpr int16_t kLoopBuild = 0;      // build the menu text, then show it
inline constexpr int16_t kLoopEnd = 1;        // leave the loop
inline constexpr int16_t kLoopShowAgain = 2;  // show the same menu text again

#endif  // KOB_BASE_LOOP_STATE_H_
