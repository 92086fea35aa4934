// The Help menu: the help window, the customer support window and the about window.
#pragma once

#include <QString>

class frmSplitter;

/// The general help file and the tutorial, beside the program.
QString GeneralHelpPath(const frmSplitter& f);
QString TutorialPath(const frmSplitter& f);

/// Help > General Help, F1 and the "Help" button: the help window with the general help.
void ShowGeneralHelp(frmSplitter& f);
/// The tutorial in the help window, when its file exists; otherwise nothing.
void ShowTutorial(frmSplitter& f);
/// Help > Customer Support: the support window, modal.
void ShowSupport(frmSplitter& f);
/// Help > About: the about window, modal.
void ShowAbout(frmSplitter& f);
