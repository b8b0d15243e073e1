// The byte that ends the content of a text file, as the old platform wrote
// it (Ctrl-Z): readers stop at the first one, the append writes over it.
#pragma once

namespace store {

inline constexpr char kEndOfFile = 26;

}  // namespace store
