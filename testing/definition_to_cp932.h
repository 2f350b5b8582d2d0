// KOB's CP932 copy of a whole UTF-8 definition text, for the tests and the
// fuzz target of the copy; the run folder streams a file through
// DefinitionCopier instead.

#ifndef KOB_TESTING_DEFINITION_TO_CP932_H_
#define KOB_TESTING_DEFINITION_TO_CP932_H_

#include <string>
#include <string_view>
#include <vector>

#include "kob-host/run/definition_copy.h"

// The copy of utf8, line by line as DefinitionCopier::lines copies them;
// the lines left out are listed in *left_out.
std::string definition_to_cp932(std::string_view utf8, std::vector<LeftOutLine>* left_out);

#endif  // KOB_TESTING_DEFINITION_TO_CP932_H_
