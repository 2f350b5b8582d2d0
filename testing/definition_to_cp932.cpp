/*
 * Runs a whole UTF-8 text through a fresh DefinitionCopier in one call.
 */
#include "testing/definition_to_cp932.h"

std::string definition_to_cp932(std::string_view utf8, std::vector<LeftOutLine>* left_out) {
    DefinitionCopier copier(DefinitionReading::Utf8);
    std::string out;
    copier.lines(utf8, &out, left_out);
    return out;
}
