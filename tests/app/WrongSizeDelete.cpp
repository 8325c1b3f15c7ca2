// A library that frees blocks with a size other than the one they were taken with, as a library
// in the process may (Qt WebEngine 6.4.2 frees 96-byte blocks as 24-byte ones). Loaded at run time,
// as the web engine is, so its calls bind to whatever the process exports.
#include <cstddef>
#include <new>

extern "C" {

void vontelTestDelete(void* block, std::size_t size) { ::operator delete(block, size); }
void vontelTestDeleteArray(void* block, std::size_t size) { ::operator delete[](block, size); }
void vontelTestDeleteAligned(void* block, std::size_t size, std::size_t alignment) {
    ::operator delete(block, size, std::align_val_t(alignment));
}
void vontelTestDeleteArrayAligned(void* block, std::size_t size, std::size_t alignment) {
    ::operator delete[](block, size, std::align_val_t(alignment));
}

}
