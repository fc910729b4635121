/*
 * Parses a copy of the file to list its root names; wb::Error becomes false, leaving names
 * untouched.
 */
#include "compound_directory.h"

#include "compound_file.h"

#include "../error.h"

namespace wb::cfb {

bool listDirectory(std::string_view file, QStringList &names)
{
    try {
        names = CompoundFile(std::string(file), QString()).rootNames();
        return true;
    } catch (const Error &) {
        return false;
    }
}

} // namespace wb::cfb
