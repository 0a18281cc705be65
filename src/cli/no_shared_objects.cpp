// trovik-cli is a static program, and a static program cannot safely load a shared object:
// the object would bring a C library of its own beside the one linked in. libdvdread, which
// finds the files of a DVD image, offers to load libdvdcss with dlopen (for encrypted video,
// which trovik-cli never reads). The link sends its dlopen here, where the offer fails as it
// does on a machine without libdvdcss.

extern "C" void* __wrap_dlopen(const char* /*file*/, int /*mode*/) { return nullptr; }
