/*
 * Builds the key text by length, since its leading NUL would end a C string.
 */
#include "console/key_codes.h"

namespace console {

std::string extended_key(int scan_code) {
  std::string key(1, '\0');
  key += static_cast<char>(scan_code);
  return key;
}

}  // namespace console
