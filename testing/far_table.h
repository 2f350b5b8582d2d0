// The far table put back to its load state, for tests that start afresh.

#ifndef KOB_TESTING_FAR_TABLE_H_
#define KOB_TESTING_FAR_TABLE_H_

// Forgets every mapping: the host region and KOB's objects address nothing
// until they are passed again, and the next object passed gets the first
// near segment.
void far_forget_all();

#endif  // KOB_TESTING_FAR_TABLE_H_
