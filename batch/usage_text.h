// The usage text printed by --help.
#pragma once

// Holds the whole manual as one raw string, which CommandLine writes with fputs when --help is
// given. Line breaks and indentation appear exactly as typed, and the text begins right after the
// opening parenthesis so that no blank line comes first. Percent signs and backslashes need no
// escaping, but a closing parenthesis directly followed by a double quote would end the string.
// Nothing ties the text to the parser: option names, the limit of 4 default jobs, the rules on
// combining options and the exit statuses are repeated by hand and must change together with the
// code.
inline constexpr const char* kUsageText = R"(NAME
    QvBatch - cut the same range out of one or many movies into AVI files

SYNOPSIS
    QvBatch [OPTION]... INPUT...
    QvBatch --list-codecs
    QvBatch

DESCRIPTION
    Writes the chosen frames of each INPUT into a new AVI file with the same recipe as
    QvSplitter's Save command: the timeline and smart render engine, the AVI multiplexer and
    file writer, and the compressors chosen through the Trellon component. Without
    compressors the video is written as uncompressed 24-bit RGB and the sound as 16-bit PCM.
    Each written file is checked: its AVI headers and index must hold the range's frames.
    Without arguments (as QvSplitter's Tools menu starts it) QvBatch opens its batch window,
    which offers the same choices.

RANGE
    --start POINT, --end POINT
        The first frame and the frame the cut ends before. POINT is a frame number (frame k
        starts at k / rate seconds), or a time: 12.5s, 1:02.040 or 1:01:02.5, rounded to the
        nearest frame. The start defaults to 0, the end to the end of the movie.
    --half first|second
        The first or the second half of each movie, as QvSplitter's Half command splits it
        (frames 0 to M and M to N, M being N / 2 rounded, halves to even).

COMPRESSION
    --video NAME|ID, --audio NAME|ID
        Compress with this compressor: its friendly name (any case; a unique beginning is
        enough) or its identifier as --list-codecs shows it (the part after the backslash is
        enough). Unknown or ambiguous names are refused with the close matches. --audio needs
        --video, as in QvSplitter. Without them nothing is compressed.
    --video copy, --audio copy
        Direct stream copy (the name "Direct stream copy" works too): the range goes into
        the AVI file as it is stored, frame-exact and without a generation of loss. A movie
        whose every frame is a keyframe (MJPEG, DV, uncompressed) has every frame copied;
        otherwise the frames from the first keyframe of the range on are copied and only
        those before it are re-encoded, with the matching encoder (for H.264, MPEG-4 and
        MPEG-1/2 with B-frames also the few after the last frame a copy can end on).
        MPEG-1/2 video is copied out of AVI files, program streams (.mpg, .vob) and
        transport streams (.ts). Sound is copied as it is (MP3, MP2, AC-3, PCM). A movie
        that cannot be copied into AVI fails with the reason (for instance "this movie's
        video cannot be stored in AVI"); the other inputs go on. The report says how many
        frames were copied and how many re-encoded.
    --list-codecs
        Prints the video and audio compressors, name and identifier, and exits. Each list
        starts with Direct stream copy (copy) and <<< No Compression >>>.

OUTPUT
    -o, --output FILE
        The output file; only with a single INPUT.
    --output-dir DIR
        Where the outputs go, each named after its input without its last four characters,
        then _cut.avi (clip.mpg gives clip_cut.avi). Default: the current folder.
    --force
        Replace existing outputs. Without it an existing file is never touched and that
        INPUT fails.
    -j, --jobs N
        Cut N files at once (default: the number of processors, at most 4).
    -q, --quiet
        Only errors are printed.
    --json
        One JSON object a line on the standard output: "progress" (percent, speed),
        "done" (output, seconds; with --video copy also copied and reencoded, the frames
        copied and re-encoded), "failed" (message), "interrupted".
    -h, --help
        Prints this text.
    --version
        Prints the version.

    A file is written as a new file of its own beside FILE, which no one else can read, and
    takes FILE's place only once it has been checked; a failed or stopped cut leaves FILE
    as it was and nothing behind. Without --force nothing standing at FILE (a link
    included) is replaced, also when it appears while the cut runs; with --force a link at
    FILE is replaced, not followed, and a FILE that another program changed while the cut
    ran is kept (that INPUT fails). An output that is the input itself, by any name or
    link, is refused.

SIGNALS
    Ctrl+C (SIGINT), SIGTERM, SIGHUP (the terminal closed) or SIGQUIT stops every cut at
    once and removes the unfinished files; files already finished stay. When QvBatch ends
    in any other way its cuts end too, and their unfinished files with them.

EXIT STATUS
    0   every file was written and checked
    1   at least one file failed (each failure is reported on the standard error), or the
        compressors could not be listed (the registry store cannot be read, say)
    2   the command line is wrong
    128+N
        interrupted by signal N (130 for Ctrl+C, 129 for SIGHUP, 143 for SIGTERM)

EXAMPLES
    QvBatch --start 10s --end 40s -o part.avi movie.mpg
    QvBatch --half second --video msmpeg4 --audio lame --output-dir cuts *.avi
    QvBatch --start 1:00 --end 1:30 --video copy --audio copy -o part.avi movie.avi
)";
