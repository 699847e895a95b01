// Fuzzes the check of a ".bmp" picture that every package member or loose file passes before
// the engine decodes it.
#include "PictureFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    picturefuzz::check("picture.bmp", data, size);
    return 0;
}
