// A planted fault for the sanitizer gate's test: reads one byte past the end of a heap block,
// which AddressSanitizer must report. The block's size is known at run time only, so that the
// compiler's object-size check does not report it first.
#include <cstddef>
#include <memory>

int main(int argc, char**) {
    const std::size_t size = 7 + static_cast<std::size_t>(argc); // 8
    const std::unique_ptr<char[]> block(new char[size]());
    const volatile char* bytes = block.get();
    return bytes[size];
}
