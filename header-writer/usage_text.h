// The usage text printed by --help.
#pragma once

// Holds the help text that main passes to AnswerOptions as UTF-8; being a raw string, it keeps
// line breaks as typed.
inline constexpr const char* kUsageText = R"(Usage: Hedrix [OPTION]...
Opens the AVI header writer: it shows the two video codes (FOURCC) in the header of an AVI
file and rewrites them in place. Choose the file with its Open button.

Options:
  -h, --help       print this help and exit
  -v, --version    print the version and exit

Qt's own options (-platform, -style, ...) are taken as well.
)";
