// Stand-ins for the commands of the save and player code until those land: each does
// nothing, but for the step-through, which ends at once and gives the commands back.
#include "shell/pending_commands.h"

#include "shell/command_enabling.h"
#include "shell/frm_splitter.h"

void SaveCommand(frmSplitter&) {}
void PlaySavedFile(frmSplitter&) {}
void PreviewSource(frmSplitter&) {}

void ToggleStepThrough(frmSplitter& f) {
    f.bPlayTrimmed = false;
    EnableCommands(f);
}

void SplitInHalf(frmSplitter&) {}
