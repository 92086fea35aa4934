// The usage text printed by --help.
#pragma once

// Keeps the text as a raw string, so line breaks and indents stay as typed and no blank line comes
// first; a closing parenthesis directly followed by a double quote would end it early.
inline constexpr const char* kUsageText = R"(Usage: QvSplitter [OPTION]... [MOVIE]
Opens the splitter window: look at a movie's frames, mark a start and an end frame and save
the frames from the start up to (not including) the end as a new AVI file.

With MOVIE, the window opens that movie at once, as File > Open does. Any movie the installed
GStreamer plugins read will do (AVI, MP4, MOV, MKV, WebM, MPEG, TS, WMV, FLV, OGV, 3GP, ...).

Options:
  -h, --help       print this help and exit
  -v, --version    print the version and exit
  --               take every argument after this as a file name

Qt's own options (-platform, -style, ...) are taken as well.
)";
