# Optimised builds get the hardening Debian's dpkg-buildflags gives (with hardening=+all): a
# strong stack protector, stack clash protection, fortified library calls, format checks,
# position-independent programs, and relocations resolved at start and then made read-only.
# Control-flow protection is left out: Debian 12's start files lack it, so no program would
# carry it. Debug builds (the sanitizer build among them) keep their own flags: fortification
# needs optimisation.
include(CheckPIESupported)
check_pie_supported()

set(qv_release "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
add_compile_options(
    "$<${qv_release}:-fstack-protector-strong>"
    "$<${qv_release}:-fstack-clash-protection>"
    "$<${qv_release}:-Wformat>"
    "$<${qv_release}:-Werror=format-security>"
    "$<${qv_release}:-U_FORTIFY_SOURCE>"
    "$<${qv_release}:-D_FORTIFY_SOURCE=2>")
add_link_options("$<${qv_release}:LINKER:-z,relro>" "$<${qv_release}:LINKER:-z,now>")
