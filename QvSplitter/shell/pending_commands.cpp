// Stand-in for the save command until it lands: does nothing.
#include "shell/pending_commands.h"

void SaveCommand(frmSplitter&) {}
