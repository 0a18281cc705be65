// A static program's start registers its unwind frames, and its first exception then sorts
// every one of them (two milliseconds here, more than a whole scan). With nothing registered,
// the unwinder finds each frame by binary search in the table the linker builds
// (--eh-frame-hdr), as it does in every dynamic program.
extern "C" void __wrap___register_frame_info(const void*, void*) {}
extern "C" void* __wrap___deregister_frame_info(const void*) { return nullptr; }
