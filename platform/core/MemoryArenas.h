#pragma once
// How the program's threads share the C library's allocator.

namespace platform {

// Every paper starts threads of its own (page downloads, a decoder), and the C library gives threads
// allocator arenas of their own, up to eight per core. Each arena keeps the high-water mark of what its
// threads once held (a page's bytes, decoder buffers), so over a marker's day the resident memory climbs
// by steps of megabytes as new threads land on arenas that have not yet held a page. The worker threads
// share one arena beside the main one instead: they seldom allocate at the same moment, so they do not
// wait for each other. Call before any thread starts.
void UseFewMemoryArenas();

} // namespace platform
