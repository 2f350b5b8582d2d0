// KOBHOST's answers from the disk, for a person (KOBHOST /R without a
// script): an open answers as kob-host does and keeps the path for the
// editor, a file list is what DOS's FindFirst and FindNext find.

#ifndef KOB_RESIDENT_DISK_H_
#define KOB_RESIDENT_DISK_H_

#include <stdint.h>

// The paths kept for the editor: as many as KOB opens from one menu's marks
// with a folder or two among them, in the bytes of a few command tails.
inline constexpr uint16_t kMaxOpenedFiles = 64;
inline constexpr uint16_t kOpenedBytes = 2048;
// The bytes of the names one file list answers, in a block of DOS memory:
// some 500 names of 8.3 with a short folder part.
inline constexpr uint16_t kFoundBytes = 8192;

// Takes the DOS memory of the file lists' names. Returns false when DOS has
// none.
bool disk_reserve();

// Answers the open of the path at segment:offset: 0 when it is an existing
// file, else 1 (a missing file, which the editor will make; a folder). Keeps
// the path of every file but a folder, once, for disk_opened_path; when the
// table is full, the person is told that the file will not reach the editor.
int16_t disk_open(uint16_t segment, uint16_t offset);

// The paths kept, in the order they were first opened.
uint16_t disk_opened_count();
const char* disk_opened_path(uint16_t i);

// A file list.
struct FoundList {
    uint16_t Count;
    uint16_t Pointers;      // the far pointers' offset in KOBHOST's segment
    uint16_t NamesSegment;  // the names, one after another with their NULs, from offset 0
    uint16_t NamesBytes;
};

// Answers the file list of the pattern at segment:offset: the regular files
// that DOS finds for it, sorted by their bytes, each as the pattern's folder
// part followed by the name. Their far pointers go into pointers, which
// holds room for capacity; names past it or past kFoundBytes are left out.
void disk_file_list(uint16_t segment, uint16_t offset, uint16_t* pointers, uint16_t capacity,
                    FoundList* out);

#endif  // KOB_RESIDENT_DISK_H_
