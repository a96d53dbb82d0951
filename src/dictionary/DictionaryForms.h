// DictionaryForms: registers the dictionary editor and the outline window with the form registry.
#pragma once
#include "dictionary/FRMBULDMAINCLDIC.h"
#include "dictionary/frmCOB.h"

namespace vorn {

// The editor under "FRMBULDMAINCLDIC" (a top-level window, shown modally by File > Dictionaries), the outline
// under "frmCOB" (a child of the main window's workspace).
void registerDictionaryForms(const DictionaryEnv &editor, const OutlineEnv &outline);

} // namespace vorn
