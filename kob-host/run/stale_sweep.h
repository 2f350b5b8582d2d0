// The sweep of the run folders that runs killed outright left behind.
//
// A run removes its folder when it ends; one killed outright (SIGKILL, a
// power cut) cannot. The next run's sweep removes those of this user's run
// folders whose lock no run holds (held_folder.h): a live run holds its
// folder's lock wherever its pid is counted, so a live run's folder is never
// swept. Each is opened without following a link and emptied through its
// descriptor, so a folder swapped for a link, or moved, sends nothing
// elsewhere.

#ifndef KOB_KOB_HOST_RUN_STALE_SWEEP_H_
#define KOB_KOB_HOST_RUN_STALE_SWEEP_H_

// Removes the stale run folders in the folder parent, as above. Only folders
// named as run folders are looked at; a run folder holds no folders.
void remove_stale_folders(int parent);

#endif  // KOB_KOB_HOST_RUN_STALE_SWEEP_H_
