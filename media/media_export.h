// What libqv_media offers its clients: the library is built with hidden symbols, and only what
// carries QV_MEDIA_EXPORT is seen from outside.
#pragma once

#define QV_MEDIA_EXPORT __attribute__((visibility("default")))
