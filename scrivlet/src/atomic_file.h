// Where the application's settings store still looks for the atomic write; it moves to
// <scrivlet/atomic_file.h> with the application's next change, and this file goes.
#pragma once

#include <scrivlet/atomic_file.h>
