// A list of keys written into a server text as an array literal, lifted out into a parameter, so
// that texts which differ only in their keys are one statement the server plans once.
#pragma once

#include <string>

namespace ado::pg {

// When `sql` holds exactly one "= ANY('{...}')" whose literal holds integers alone (digits,
// commas, minus signs), replaces that literal by $1, puts it into `keys` and returns true; else
// leaves both alone and returns false. A text with parameters of its own must not be given.
bool LiftKeyList(std::string& sql, std::string& keys);

}  // namespace ado::pg
