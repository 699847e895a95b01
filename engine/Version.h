// The version of this build, as every program's --version prints it.
#pragma once

/// The project's version ("0.1"), set by the build.
const char* torbelleVersion();
