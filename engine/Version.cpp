// The version text, from the build's one definition (the project's version in CMakeLists.txt).
#include "engine/Version.h"

const char* torbelleVersion()
{
    return TORBELLE_VERSION;
}
